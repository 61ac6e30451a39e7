// The exported C interface of the system-parameter compiler. Every call holds
// the compiler's lock and lets no exception out.
#include <exception>
#include <mutex>

#include "BinaryImageFiles.h"
#include "BuildEnvironment.h"
#include "CompilerState.h"
#include "ParmImages.h"
#include "SysparmCompiler.h"
#include "sorvind_sysparm.h"

using vrdn::sysparm::CompilerState;

namespace {
template <typename Body> int Guarded(Body body) {
    try {
        const std::lock_guard<std::mutex> hold(CompilerState::Lock());
        return body(CompilerState::Instance());
    } catch (...) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}
} // namespace

extern "C" SORVIND_API void *TOOL_SetNoFail(void *noFail) {
    Guarded([noFail](CompilerState &state) {
        state.noFail = noFail != nullptr ? 1 : 0;
        return 0;
    });
    return noFail;
}

extern "C" SORVIND_API int TOOL_SetVerbosity(int verbosity) {
    Guarded([verbosity](CompilerState &state) {
        state.verbosity = verbosity;
        return 0;
    });
    return verbosity;
}

extern "C" SORVIND_API int TOOL_GetSysparmImgSize(uint32_t *independentSize, uint16_t *dependentSize) {
    if (independentSize != nullptr) {
        *independentSize = static_cast<uint32_t>(vrdn::sysparm::kIndependentSize);
    }
    if (dependentSize != nullptr) {
        *dependentSize = static_cast<uint16_t>(vrdn::sysparm::kDependentSize);
    }
    return TOOL_RESULT_OK;
}

extern "C" SORVIND_API int TOOL_GetSorvindVersion(uint16_t *version) {
    if (version != nullptr) {
        *version = 1;
    }
    return TOOL_RESULT_OK;
}

extern "C" SORVIND_API int TOOL_ReadBinary(int type, const char *file) {
    if (file == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&](CompilerState &state) {
        state.ClearReport();
        return vrdn::sysparm::ReadBinary(state, type, file);
    });
}

extern "C" SORVIND_API int TOOL_WriteBinary(int type, const char *file) {
    if (file == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&](CompilerState &state) { return vrdn::sysparm::WriteBinary(state, type, file); });
}

extern "C" SORVIND_API int TOOL_ParseSystemParms(int loadType, const char *src, const char *out,
                                                 char **text) {
    if (text != nullptr) {
        *text = nullptr;
    }
    if (src == nullptr || out == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&](CompilerState &state) {
        state.ClearReport();
        const int result = vrdn::sysparm::CompileSystemParms(state, loadType, src, out);
        if (text != nullptr) {
            *text = state.ReportForHost();
        }
        return result;
    });
}

extern "C" SORVIND_API char **TOOL_GetBuildEnvironment(void) {
    try {
        const std::lock_guard<std::mutex> hold(CompilerState::Lock());
        return vrdn::sysparm::BuildEnvironment::Instance().Vector();
    } catch (...) {
        return nullptr;
    }
}

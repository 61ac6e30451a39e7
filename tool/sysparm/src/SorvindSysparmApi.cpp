// The exported C interface of the system-parameter compiler. Every call holds
// the compiler's lock and lets no exception out.
#include <exception>
#include <mutex>

#include "BinaryImageFiles.h"
#include "BuildEnvironment.h"
#include "CompilerState.h"
#include "DspPatchParser.h"
#include "ParmAccess.h"
#include "ParmImages.h"
#include "PrintBack.h"
#include "SysparmCompiler.h"
#include "sorvind_sysparm.h"

using vrdn::sysparm::CompilerState;

namespace {
// Runs body on the single CompilerState under its mutex and turns any exception into
// TOOL_RESULT_INTERNAL_ERROR. The guard releases the lock on both paths.
template <typename Body> int Guarded(Body body) {
    try {
        const std::lock_guard<std::mutex> hold(CompilerState::Lock());
        return body(CompilerState::Instance());
    } catch (...) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}
// A compile or print-back: the earlier report is released first and the new
// one handed out at the end.
template <typename Body> int WithReport(char **text, Body body) {
    // The host's pointer is cleared before locking, so it stays null if the call throws before a
    // report is handed out.
    if (text != nullptr) {
        *text = nullptr;
    }
    return Guarded([&](CompilerState &state) {
        // The report starts empty on each call, so the text handed out covers only this call.
        state.ClearReport();
        const int result = body(state);
        if (text != nullptr) {
            *text = state.ReportForHost();
        }
        return result;
    });
}
} // namespace

// Any non-null pointer turns no-fail on. The argument is returned as given, whatever Guarded
// returns.
extern "C" SORVIND_API void *TOOL_SetNoFail(void *noFail) {
    Guarded([noFail](CompilerState &state) {
        state.noFail = noFail != nullptr ? 1 : 0;
        return 0;
    });
    return noFail;
}

// The verbosity is returned as given, whatever Guarded returns.
extern "C" SORVIND_API int TOOL_SetVerbosity(int verbosity) {
    Guarded([verbosity](CompilerState &state) {
        state.verbosity = verbosity;
        return 0;
    });
    return verbosity;
}

// Reads only constants, so it takes no lock. The dependent size is narrowed to 16 bits.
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

// The report is cleared, but unlike compile and print-back, no text is handed out.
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
    // No ClearReport here, unlike TOOL_ReadBinary.
    return Guarded([&](CompilerState &state) { return vrdn::sysparm::WriteBinary(state, type, file); });
}

extern "C" SORVIND_API int TOOL_ParseSystemParms(int loadType, const char *src, const char *out,
                                                 char **text) {
    // Null paths are refused before locking, and text is still cleared so the host never holds a
    // pointer from an earlier call.
    if (src == nullptr || out == nullptr) {
        if (text != nullptr) {
            *text = nullptr;
        }
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return WithReport(text, [&](CompilerState &state) {
        // Uses the shared BuildEnvironment, which the compile reloads from its config file.
        return vrdn::sysparm::CompileSystemParms(state, vrdn::sysparm::BuildEnvironment::Instance(), loadType,
                                                 src, out);
    });
}

// Loads the configuration only on first use and returns the environment's own argument vector,
// which stays owned by the environment. It returns null if loading throws.
extern "C" SORVIND_API char **TOOL_GetBuildEnvironment(void) {
    try {
        const std::lock_guard<std::mutex> hold(CompilerState::Lock());
        vrdn::sysparm::BuildEnvironment &environment = vrdn::sysparm::BuildEnvironment::Instance();
        if (!environment.Loaded()) {
            environment.Load(vrdn::sysparm::BuildEnvironment::ConfigFileName());
        }
        return environment.Vector();
    } catch (...) {
        return nullptr;
    }
}

extern "C" SORVIND_API int TOOL_ParseSystemBinary(int type, const char *img, const char *txt, char **text) {
    if (img == nullptr || txt == nullptr) {
        if (text != nullptr) {
            *text = nullptr;
        }
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return WithReport(
        text, [&](CompilerState &state) { return vrdn::sysparm::ParseSystemBinary(state, type, img, txt); });
}

extern "C" SORVIND_API int TOOL_GetParm(const char *kw, uint8_t *fmt, uint8_t *count, int32_t *lo,
                                        int32_t *hi, void *value) {
    // A null keyword gives TOOL_RESULT_ERROR and any other null pointer gives
    // TOOL_RESULT_INVALID_ARGUMENT, checked in that order.
    if (kw == nullptr) {
        return TOOL_RESULT_ERROR;
    }
    if (fmt == nullptr || count == nullptr || lo == nullptr || hi == nullptr || value == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded(
        [&](CompilerState &state) { return vrdn::sysparm::GetParm(state, kw, fmt, count, lo, hi, value); });
}

extern "C" SORVIND_API int TOOL_SetParm(const char *kw, const uint8_t *fmt, void *value) {
    if (kw == nullptr) {
        return TOOL_RESULT_ERROR;
    }
    // fmt is passed on without a null check.
    if (value == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&](CompilerState &state) { return vrdn::sysparm::SetParm(state, kw, fmt, value); });
}

extern "C" SORVIND_API int TOOL_GetParmOptions(const char *kw, void *ctx, char *out) {
    if (kw == nullptr) {
        return TOOL_RESULT_ERROR;
    }
    // ctx is passed on as given and may be null.
    if (out == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    return Guarded([&](CompilerState &state) { return vrdn::sysparm::GetParmOptions(state, kw, ctx, out); });
}

extern "C" SORVIND_API int TOOL_ParseDspPatch(const char *first, const char *second, const char *out,
                                              char **text) {
    // text is cleared first on every path, including refused arguments. second is not checked
    // here.
    if (text != nullptr) {
        *text = nullptr;
    }
    if (first == nullptr || out == nullptr) {
        return TOOL_RESULT_INVALID_ARGUMENT;
    }
    // The compiler lock is held even though the state is unused, so a DSP patch parse never
    // overlaps another guarded call.
    return Guarded([&](CompilerState &) {
        vrdn::sysparm::DspPatchParser &parser = vrdn::sysparm::DspPatchParser::Instance();
        const int result = parser.Parse(first, second, out);
        if (text != nullptr) {
            *text = parser.Report();
        }
        return result;
    });
}

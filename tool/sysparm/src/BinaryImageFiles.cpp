/*
 * Moves one image of the shared area between the compiler state and a binary file. ReadBinary
 * clears the image and loads the file into it. WriteBinary stamps headers and checksums over the
 * whole state and then writes the image out.
 */
#include "BinaryImageFiles.h"

#include <algorithm>

#include "ParmImages.h"
#include "sorvind_result.h"

namespace vrdn::sysparm {

int ReadBinary(CompilerState &state, int type, const char *fileName) {
    // The parse state is reset before the open, so a missing file still leaves it reset.
    state.ResetParseState(fileName);
    FileHandle file(std::fopen(fileName, "rb"));
    if (!file) {
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    ImageKind kind{};
    if (!ImageKindOfType(type & 0xFF, &kind)) {
        return TOOL_RESULT_OK;
    }
    auto bytes = state.View(kind).Bytes();
    // The image is cleared first, so a short file leaves the rest of it zero.
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    state.areaOutsideImagesWritten |= kind == ImageKind::Area;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    state.ReportPrintf("Bytes Read: %d\n", static_cast<int>(got));
    return got == bytes.size() ? TOOL_RESULT_OK : TOOL_RESULT_FILE_READ_ERROR;
}

int WriteBinary(CompilerState &state, int type, const char *fileName) {
    FileHandle file(std::fopen(fileName, "wb"));
    if (!file) {
        return TOOL_RESULT_FILE_CREATE_ERROR;
    }
    StampHeadersAndChecksums(state);
    ImageKind kind{};
    if (!ImageKindOfType(type & 0xFF, &kind)) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    const auto bytes = state.View(kind).Bytes();
    const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // release hands the stream to fclose, so a failed close also becomes an error and the handle
    // does not close the stream a second time.
    const bool closed = std::fclose(file.release()) == 0;
    return put == bytes.size() && closed ? TOOL_RESULT_OK : TOOL_RESULT_INTERNAL_ERROR;
}

} // namespace vrdn::sysparm

/*
 * Carries one run's geometry, record lengths and text sinks. getRecordLength reads the geometry
 * that SetGeometry last chose, which is small page until then, so the geometry option must be
 * applied before any signature is classified. Out and Err always print; Log prints only while a
 * log stream is set.
 */
#include "RunState.h"

#include "flashimage/Signature.h"

#include <cstdarg>

namespace vrdn::fexmo {

// The WinMobile length is not recomputed here; it keeps its small-page default until SetGeometry
// runs.
RunState::RunState(std::FILE *outStream, std::FILE *errStream)
    : out(outStream), err(errStream),
      pFlashDeviceInfo(FlashDeviceInfo::For(flashimage::Geometry::SmallPage)) {}

void RunState::SetGeometry(flashimage::Geometry geometry) {
    pFlashDeviceInfo = FlashDeviceInfo::For(geometry);
    // This reads the geometry stored on the line above, so the two assignments must stay in this
    // order.
    gdwWinMobileRecordLength = flashimage::WinMobileRecordLength(pFlashDeviceInfo.Geometry());
}

bool RunState::getRecordLength(const std::array<std::uint8_t, 7> &signature) {
    gdwRecordLengh = 0;
    const flashimage::FileKind kind = flashimage::ClassifySignature(signature);
    switch (kind) {
    case flashimage::FileKind::Nucleus:
        Log("File type is RAW NUCLEUS bin file.\n");
        break;
    case flashimage::FileKind::NucleusFfs:
        Log("File type is NUCLEUS FFS bin file.\n");
        break;
    case flashimage::FileKind::WinMobile:
        Log("File type is WinMobile bin file.\n");
        break;
    case flashimage::FileKind::Raw:
        // An unknown kind is reported on out, not in the log, and RecordLength then yields 0,
        // which is printed as 0x0.
        Out("Error, getRecordLength detects invalid file format.\n");
        break;
    }
    // For example, WinMobile with small pages gives 0x4100, NUCLEUS FFS with large pages 0x21000,
    // and NUCLEUS with giant pages 0x40000.
    gdwRecordLengh = flashimage::RecordLength(kind, pFlashDeviceInfo.Geometry());
    Out("\ngdwRecordLengh = 0x%x\n", gdwRecordLengh);
    Log("\ngdwRecordLengh = 0x%x\n", gdwRecordLengh);
    // The result is reported whatever the kind, so callers must classify the signature again
    // before trusting the length.
    return true;
}

void RunState::Out(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

void RunState::Err(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
}

void RunState::Log(const char *format, ...) {
    if (!log) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
}

} // namespace vrdn::fexmo

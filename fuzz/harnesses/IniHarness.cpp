// The ini reader: a program's own ini file read through the platform's
// narrow and wide reads, Brinmor's program-value reads and the logging
// library's [Logging] line-break settings. The first byte picks the buffer
// size; the rest is the file.
#include "FuzzWorkspace.h"
#include "LineBreakSettings.h"
#include "brinmor/InitUtil.h"
#include "vrdn/platform/ini.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {
// One lookup asked in both narrow and wide form. In the last entry the wide names differ from the
// narrow ones.
struct Query {
    const char *section;
    const char *key;
    const wchar_t *wideSection;
    const wchar_t *wideKey;
};
// The queries cover the [Logging] keys, ordinary keys, empty names, and names with a blank, an
// equals sign or non-ASCII characters.
const std::array<Query, 6> kQueries{{
    {"Logging", "Replace", L"Logging", L"Replace"},
    {"Logging", "Newline", L"Logging", L"Newline"},
    {"Settings", "Level", L"Settings", L"Level"},
    {"COM", "Port1", L"COM", L"Port1"},
    {"", "", L"", L""},
    {"a b", "k=v", L"\u00e4", L"\u00df"},
}};
// The first byte modulo 6 picks a buffer size. For example, byte 9 gives 9 % 6 = 3, which is 8;
// sizes 0 and 1 reach the smallest buffers.
constexpr std::array<std::size_t, 6> kSizes{0, 1, 2, 8, 64, 1024};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    if (size == 0) {
        return 0;
    }
    const std::size_t bufferSize = kSizes[data[0] % kSizes.size()];
    const std::string file = workspace.WriteFile("program.ini", data + 1, size - 1);
    // The function-local static runs only on the first call, so the variable keeps the first path.
    // It matches later calls as long as WriteFile gives "program.ini" the same path each time.
    static const bool ready = [&] { return ::setenv("VRDN_PROGRAM_INI", file.c_str(), 1) == 0; }();
    (void)ready;
    // The buffers hold bufferSize + 1 elements while the reads are told bufferSize, leaving one
    // spare element. With size 0, data() still points at storage.
    std::vector<char> narrow(bufferSize + 1);
    std::vector<wchar_t> wide(bufferSize + 1);
    for (const Query &query : kQueries) {
        // Each query runs through the narrow and wide string reads, the narrow and wide integer
        // reads with default -7, and Brinmor's two reads, which take only a section and key and no
        // file.
        vrdn::platform::IniReadString(query.section, query.key, "def  ", narrow.data(), bufferSize, file);
        vrdn::platform::IniReadString(query.wideSection, query.wideKey, L"def  ", wide.data(), bufferSize,
                                      file);
        vrdn::platform::IniReadInt(query.section, query.key, -7, file);
        vrdn::platform::IniReadInt(query.wideSection, query.wideKey, -7, file);
        InitUtil::GetInitValue(query.section, query.key, narrow.data(), static_cast<unsigned>(bufferSize));
        InitUtil::GetInitValueW(query.wideSection, query.wideKey, wide.data(),
                                static_cast<unsigned>(bufferSize));
    }
    // The line-break settings are read, then applied to a fixed text that mixes CRLF, a bare LF
    // and a trailing lone CR.
    const ostrel::LineBreakSettings settings = ostrel::LineBreakSettings::Read({});
    std::string storage;
    settings.Clean("one\r\ntwo\nthree\r", storage);
    return 0;
}

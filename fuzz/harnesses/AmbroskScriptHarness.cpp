// Ambrosk's text script reader, walked the way the script runner walks it:
// every command, its options, the name/length/address/attribute groups and
// the end line. The input is the script file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScriptReader.h"

namespace {
using vrdn::ambrosk::ScriptReader;
using Status = ScriptReader::Status;

constexpr const char *kGroupKeys[] = {"name", "length", "address", "attribute"};
constexpr int kMostGroups = 64;

void WalkCommand(ScriptReader &reader) {
    const int64_t start = reader.Position();
    std::string value;
    for (const char *option : {"default", "cmdline"}) {
        if (reader.FindValue(option, true, start, value) == Status::ReadError) {
            return;
        }
    }
    reader.Seek(start);
    int64_t group = start;
    for (int groups = 0; groups < kMostGroups; ++groups) {
        for (const char *key : kGroupKeys) {
            if (reader.FindValue(key, false, group, value) != Status::Found) {
                reader.Seek(start);
                reader.ToEndLine();
                return;
            }
        }
        group = reader.Position();
        bool isEnd = false;
        if (reader.NextIsEndLine(isEnd) != Status::Found || isEnd) {
            break;
        }
    }
    reader.ToEndLine();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    ScriptReader reader(file, static_cast<int64_t>(size));
    std::string name;
    // Each command moves the position on, so the walk ends with the file.
    while (reader.BeforeEnd() && reader.NextCommand(name) == Status::Found) {
        const int64_t before = reader.Position();
        WalkCommand(reader);
        if (reader.Position() <= before) {
            break;
        }
    }
    std::fclose(file);
    return 0;
}

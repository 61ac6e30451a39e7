// The kernel command-line partition parser, as the create paths call it.
#include <string>

#include "CmdlineParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    vrdn::ambrosk::PartitionRecord record;
    vrdn::ambrosk::CmdlineParser parser(0x20000000);
    if (parser.Parse(text.c_str(), record) && (record.count > 15 || record.count != record.countCopy)) {
        __builtin_trap();
    }
    return 0;
}

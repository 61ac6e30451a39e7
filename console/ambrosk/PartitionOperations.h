#pragma once
// Flashing an image into a named partition, erasing one, and the loop-back
// test of the USB link, over the program's one open port.

#include "ConsoleInput.h"
#include "PartitionTable.h"
#include "sorvind_port.h"

namespace vrdn::ambrosk {

class PartitionOperations {
public:
    // The loop-back test's buffer is below this many bytes.
    static constexpr uint32_t kLoopBackLimit = 0x80000;

    PartitionOperations(PartitionTable &table, ComPortRecord *port, TOOL_ProgressCb progress)
        : table_(table), port_(port), progress_(progress) {}

    int flashPartition(const char *name, const char *path);
    int erasePartition(const char *name);
    int loopBackTest(ConsoleInput &input);

private:
    PartitionTable &table_;
    ComPortRecord *port_;
    TOOL_ProgressCb progress_;
};

} // namespace vrdn::ambrosk

#pragma once
// The interactive menu: create, delete, show the table, erase and flash a
// partition, the loop-back test. The menu goes to standard error, messages
// and prompts to standard output.

#include <optional>
#include <string>

#include "ConsoleInput.h"
#include "PartitionOperations.h"
#include "PartitionTable.h"

namespace vrdn::ambrosk {

class InteractiveMenu {
public:
    InteractiveMenu(PartitionTable &table, PartitionOperations &operations, ComPortRecord *port,
                    TOOL_ProgressCb progress, ConsoleInput &input)
        : table_(table), operations_(operations), port_(port), progress_(progress), input_(input) {}

    // Until "7" or the end of input; the result of the last selection that
    // ran (0 when none).
    int Run();

private:
    int Select(int choice);
    int Create();
    // 1 for "y", 0 for "n", asked again for anything else; -1 at the end of
    // input.
    int AskYesNo(const char *question);
    // A non-empty answer (the attributes may be empty) of at most limit
    // characters; nullopt at the end of input.
    std::optional<std::string> AskValue(const char *question, const char *label, size_t limit);

    PartitionTable &table_;
    PartitionOperations &operations_;
    ComPortRecord *port_;
    TOOL_ProgressCb progress_;
    ConsoleInput &input_;
};

} // namespace vrdn::ambrosk

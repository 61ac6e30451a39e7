#pragma once
// Runs the commands of a text script: create, append, flash; others are
// skipped. A failed command is reported by its message only.

#include <cstdint>
#include <cstdio>

#include "PartitionOperations.h"
#include "PartitionTable.h"
#include "ScriptReader.h"

namespace vrdn::ambrosk {

class TextScriptRunner {
public:
    // What Run gives after a line could not be read: the program then ends
    // at once, without writing the table back.
    static constexpr int kReadError = -2;

    TextScriptRunner(PartitionTable &table, PartitionOperations &operations)
        : table_(table), operations_(operations) {}

    // 0, or kReadError. length: the file's length when it was opened.
    int Run(std::FILE *script, int64_t length);

private:
    int Create(ScriptReader &reader);
    // The partition list of a create block into cmdline; false when a group
    // lacks a key or the list grows too long.
    ScriptReader::Status BuildList(ScriptReader &reader, int64_t start, std::string &cmdline, bool &built);
    int Flash(ScriptReader &reader);

    PartitionTable &table_;
    PartitionOperations &operations_;
};

} // namespace vrdn::ambrosk

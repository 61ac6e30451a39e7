#pragma once
// Runs an XML download script: Nimrel ("nimrel.dll") is loaded from the
// program's own tree for the run and turns the script into command
// descriptors, carried out one by one until the first failure.

#include <string>

#include "PartitionOperations.h"
#include "PartitionTable.h"
#include "nimrel/nimrel_abi.h"

namespace vrdn::ambrosk {

class XmlScriptRunner {
public:
    XmlScriptRunner(PartitionTable &table, PartitionOperations &operations)
        : table_(table), operations_(operations) {}

    // The result of the last command (0 when there was none), or -1.
    int runXmlScript(const char *path);
    int executeXmlCommand(NimrelCommand &command);
    int createPartitionTableExXML(NimrelCommand &command);
    bool constructPartitionInfoXML(NimrelCommand &command, std::string &cmdline);

private:
    int Erase(const NimrelCommand &command);
    int Flash(const NimrelCommand &command);
    // A length given as a file name becomes the file's length times 1.1.
    static bool LengthFromFile(NimrelPartition &partition);

    PartitionTable &table_;
    PartitionOperations &operations_;
};

} // namespace vrdn::ambrosk

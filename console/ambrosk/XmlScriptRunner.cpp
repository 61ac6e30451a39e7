/*
 * Loads nimrel.dll, finds its six functions and loads the script through them. For each command
 * descriptor it then allocates, fills, runs and releases the descriptor, and it stops at the first
 * command that does not give 0. create builds a kernel command line from the default, from the
 * descriptor's own line or from its partitions through PartitionListBuilder, applies it to the
 * table and may move the table. erase and flash call PartitionOperations once for each partition.
 * The guard structs make the unload and the descriptor release run on every return that happens
 * after they are set up.
 */
#include "XmlScriptRunner.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "PartitionListBuilder.h"
#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/file.h"

namespace vrdn::ambrosk {

namespace {

// Nimrel's functions, looked up in this order; each missing one is named.
struct NimrelFunctions {
    // Each pointer is filled by LookUp and stays null when the library lacks that symbol.
    NimrelAllocateMem allocate = nullptr;
    NimrelDeallocateMem deallocate = nullptr;
    NimrelUnLoadUsbDownloadXML unload = nullptr;
    NimrelLoadUsbDownloadXML load = nullptr;
    NimrelGetNumCommandDescriptor count = nullptr;
    NimrelGetCommandDescriptor get = nullptr;

    // Every symbol is tried even after one fails, so each missing one is printed; the result is
    // true only when all six were found.
    bool LookUp(const platform::DynamicLibrary &library) {
        struct Lookup {
            const char *name;
            // Points at one of the fields above, cast to void** so one loop can fill pointers of
            // different types.
            void **into;
            const char *missing;
        };
        const Lookup lookups[] = {
            {"AllocateMem", reinterpret_cast<void **>(&allocate), "\nFailed to get MemAlloc."},
            {"DeallocateMem", reinterpret_cast<void **>(&deallocate), "\nFailed to get MemDeAlloc."},
            {"UnLoadUsbDownloadXML", reinterpret_cast<void **>(&unload),
             "\nFailed to get pUnloadUsbCommandXML."},
            {"LoadUsbDownloadXML", reinterpret_cast<void **>(&load), "\nFailed to get LoadUsbDownloadXML."},
            {"GetNumCommandDescriptor", reinterpret_cast<void **>(&count),
             "\nFailed to get GetNumCommandDescriptor."},
            {"GetCommandDescriptor", reinterpret_cast<void **>(&get),
             "\nFailed to get GetCommandDescriptor."},
        };
        bool all = true;
        for (const Lookup &lookup : lookups) {
            *lookup.into = library.Symbol(lookup.name);
            if (*lookup.into == nullptr) {
                std::printf("%s", lookup.missing);
                all = false;
            }
        }
        return all;
    }
};

// Releases the loaded script, and a descriptor, on every path.
struct ScriptGuard {
    // Created only after LookUp has succeeded, so unload is never null here; it also runs when
    // load itself fails.
    NimrelUnLoadUsbDownloadXML unload;
    ~ScriptGuard() { unload(); }
};
// The destructor runs even when allocate failed, and it gets the address of the pointer, which may
// still be null.
struct DescriptorGuard {
    NimrelDeallocateMem deallocate;
    NimrelCommand *command = nullptr;
    ~DescriptorGuard() { deallocate(&command); }
};

// Fixed arrays from the descriptor need not be terminated, so strnlen caps the length at N: a
// 16-character name in a char[16] gives all 16 characters.
template <size_t N> std::string Text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// snprintf cuts text to N-1 characters and always terminates the field.
template <size_t N> void SetText(char (&field)[N], const std::string &text) {
    std::snprintf(field, N, "%s", text.c_str());
}

bool BeginsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Caps the descriptor's count at the array size, so loops never index past partitions.
uint32_t PartitionCount(const NimrelCommand &command) {
    return command.partitionCount < NIMREL_MAX_PARTITIONS ? command.partitionCount : NIMREL_MAX_PARTITIONS;
}
} // namespace

// A negative count from Nimrel skips the loop and gives 0.
int XmlScriptRunner::runXmlScript(const char *path) {
    int error = 0;
    const auto library = platform::DynamicLibrary::OpenOwn("nimrel.dll", &error);
    if (!library) {
        std::printf("\nError, failed to load nimrel.dll with error code = %d.\n", error);
        return -1;
    }
    NimrelFunctions nimrel;
    if (!nimrel.LookUp(*library)) {
        std::printf("\nfailed to access the dll.");
        return -1;
    }
    const ScriptGuard script{nimrel.unload};
    if (nimrel.load(path) != 0) {
        std::printf("\nError, load xml failed.");
        return -1;
    }
    int result = 0;
    const int count = nimrel.count();
    // The loop ends after the first result that is not 0, and that result is returned.
    for (int index = 0; index < count && result == 0; ++index) {
        DescriptorGuard descriptor{nimrel.deallocate};
        // allocate reports failure with 0. Early returns release the descriptor first and then
        // unload the script, because the guards are destroyed in reverse order.
        if (nimrel.allocate(&descriptor.command) == 0 || descriptor.command == nullptr) {
            std::printf("\nError, MemAlloc failed.");
            return -1;
        }
        if (nimrel.get(descriptor.command, index) != 0) {
            std::printf("\nError, failed to GetCommandDescriptor.");
            return -1;
        }
        result = executeXmlCommand(*descriptor.command);
    }
    return result;
}

// Commands with other names give 0, so the run goes on to the next descriptor.
int XmlScriptRunner::executeXmlCommand(NimrelCommand &command) {
    const std::string name = Text(command.name);
    std::printf("\nExecuting %s command ...", name.c_str());
    if (BeginsWith(name, "create")) {
        return createPartitionTableExXML(command);
    }
    if (BeginsWith(name, "erase")) {
        return Erase(command);
    }
    if (BeginsWith(name, "flash")) {
        return Flash(command);
    }
    return 0;
}

// useDefault ignores both the descriptor's command line and its partitions. Otherwise a non-empty
// descriptor line is used as the base in place of the head string, and the partitions are appended
// to it.
int XmlScriptRunner::createPartitionTableExXML(NimrelCommand &command) {
    std::string cmdline;
    if (command.useDefault != 0) {
        std::printf("\nusing default partition");
        cmdline = PartitionTable::kDefaultCmdline;
    } else {
        cmdline = Text(command.cmdline);
        if (!cmdline.empty()) {
            std::printf("\ncommand line is supplied by the create command=%s", cmdline.c_str());
        } else {
            cmdline = PartitionTable::kCmdlineHead;
        }
        if (!constructPartitionInfoXML(command, cmdline)) {
            std::printf("\nError, failed to construct  partition table, exit!");
            return -1;
        }
    }
    if (command.hasTableAddress != 0) {
        std::printf("system page add = 0x%x\n", command.tableAddress);
    }
    // A refused line gives -1 without a message of its own.
    if (table_.update_ptn_by_cmdline(cmdline.c_str()) == 0) {
        return -1;
    }
    // The table moves only with a create that took: a refused one leaves
    // the old table, which goes back where it came from.
    if (command.hasTableAddress != 0) {
        table_.SetTableAddress(command.tableAddress);
    }
    table_.showPartitionTable();
    return 0;
}

// A length field that holds a file name is replaced by that file's size times 1.1 as hex text: a
// 3000-byte file gives 3000 * 11 / 10 = 3300, and HexText(3300) is written back into the field.
bool XmlScriptRunner::LengthFromFile(NimrelPartition &partition) {
    const std::string file = Text(partition.length);
    // Regular files only, opened without blocking: a FIFO would hang the run.
    const vrdn::platform::FilePtr opened(vrdn::platform::OpenRegularFile(file, "rb"));
    if (!opened) {
        std::printf("\nError! Failed to open the file %s specified in length field of xml file.",
                    file.c_str());
        return false;
    }
    // When seeking to the end fails, length becomes 0 and the file is reported as empty.
    const off_t length = fseeko(opened.get(), 0, SEEK_END) == 0 ? ftello(opened.get()) : 0;
    if (length < 1) {
        std::printf("\nError! The file %s specified in length field has zsero length.", file.c_str());
        return false;
    }
    // Times 1.1, cut to a whole number; the record's sizes are 32-bit.
    const uint64_t size = static_cast<uint64_t>(length) * 11 / 10;
    // A size that does not fit in 32 bits fails without a message.
    if (size > 0xFFFFFFFFull) {
        return false;
    }
    SetText(partition.length, HexText(size));
    return true;
}

// Each partition needs a name, a length and a start; a null entry fails without a message.
bool XmlScriptRunner::constructPartitionInfoXML(NimrelCommand &command, std::string &cmdline) {
    PartitionListBuilder list(table_, cmdline);
    for (uint32_t i = 0; i < PartitionCount(command); ++i) {
        NimrelPartition *partition = command.partitions[i];
        if (partition == nullptr) {
            return false;
        }
        if (partition->name[0] == '\0') {
            std::printf("\nconstructPartitionInfoXML: Error, partition name must be specified");
            return false;
        }
        if (partition->length[0] == '\0') {
            std::printf("\nconstructPartitionInfoXML: Error, partition length must be specified");
            return false;
        }
        if (partition->start[0] == '\0') {
            std::printf("\nconstructPartitionInfoXML: Error, partition start address must be specified");
            return false;
        }
        // A length beginning with '-' takes the rest of the flash, one beginning with a digit is
        // used as it stands, and any other length is read as a file name.
        const bool rest = partition->length[0] == '-';
        if (!rest && !std::isdigit(static_cast<unsigned char>(partition->length[0])) &&
            !LengthFromFile(*partition)) {
            return false;
        }
        if (partition->start[0] == '-') {
            const auto placed = list.PlaceNext(Text(partition->length));
            if (!placed) {
                return false;
            }
            const uint32_t address = *placed;
            const uint64_t flash = table_.MaxFlashAddress();
            // The sum is done in 64 bits so that a 32-bit wrap cannot hide a list that runs past
            // the flash.
            if (uint64_t{address} + list.RunningLength() > flash) {
                std::printf(
                    "\n\nError, Failed the partition size is exceeding the max flash space. please adjust "
                    "and recreate it again.");
                std::printf("\nrequested size = 0x%x", static_cast<uint32_t>(list.RunningLength()));
                std::printf("\navailable size = 0x%x", static_cast<uint32_t>(flash - address));
                std::printf("\nMax size = 0x%x\n", static_cast<uint32_t>(flash));
                return false;
            }
            // The placed address is written into the record, so the printout and Append both see
            // it.
            SetText(partition->start, HexText(address));
        }
        const std::string name = Text(partition->name);
        const std::string length = Text(partition->length);
        const std::string start = Text(partition->start);
        std::printf("\nCreating partition: %s with size = %s at address %s --> ", name.c_str(),
                    length.c_str(), start.c_str());
        // A rest-of-flash partition is appended without a start address.
        if (!list.Append(name, length, rest ? nullptr : &start, Text(partition->attributes))) {
            return false;
        }
        std::printf("Done");
    }
    cmdline = list.Cmdline();
    return true;
}

// A null entry is erased by an empty name. "Done" is printed whatever the result, and the first
// failure stops the loop.
int XmlScriptRunner::Erase(const NimrelCommand &command) {
    for (uint32_t i = 0; i < PartitionCount(command); ++i) {
        const std::string name = command.partitions[i] ? Text(command.partitions[i]->name) : std::string();
        std::printf("\nErasing %s", name.c_str());
        const int result = operations_.erasePartition(name.c_str());
        std::printf("... Done");
        if (result != 0) {
            return -1;
        }
    }
    return 0;
}

// The kernel command line changes only when the flag is set and the text is not empty; if that
// fails, nothing is flashed.
int XmlScriptRunner::Flash(const NimrelCommand &command) {
    const std::string cmdline = Text(command.cmdline);
    if (command.updateCmdline != 0 && !cmdline.empty() && !table_.updateKernelCmdline(cmdline.c_str())) {
        return -1;
    }
    for (uint32_t i = 0; i < PartitionCount(command); ++i) {
        const NimrelPartition *partition = command.partitions[i];
        // Both a name and an image are required; the loop stops at the first flash that does not
        // give 0.
        if (partition == nullptr || partition->name[0] == '\0' || partition->image[0] == '\0') {
            std::printf("\nError, partition name must be specified");
            return -1;
        }
        if (operations_.flashPartition(Text(partition->name).c_str(), Text(partition->image).c_str()) != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace vrdn::ambrosk

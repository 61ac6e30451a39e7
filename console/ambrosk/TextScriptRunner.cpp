/*
 * Reads a text script one command at a time through a shared ScriptReader and picks a handler by
 * the start of the command name. A create builds a kernel command line, either the default one or
 * one built from name, length and address groups through PartitionListBuilder, and gives it to the
 * table. A flash may first update the kernel command line, then flashes one image. A read error
 * ends the run with kReadError; any other failure prints its message and the loop goes on to the
 * next command. Each handler searches from the position where its command began, and BuildList
 * seeks past each group before it looks for the end line.
 */
#include "TextScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "PartitionListBuilder.h"

namespace vrdn::ambrosk {

namespace {
using Status = ScriptReader::Status;

// rfind with position 0 can only match at the very start, so "createX" counts as "create".
bool BeginsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Pairs a required key with the message printed when that key is not found in a group.
struct GroupKey {
    const char *key;
    const char *missing;
};
// The order sets the slots BuildList reads: values[0] is the name, values[1] the length and
// values[2] the address.
constexpr GroupKey kGroupKeys[] = {
    {"name", "\nconstructPartitionInfo: Error, partition name must be specified"},
    {"length", "\nconstructPartitionInfo: Error, partition length must be specified"},
    {"address", "\nconstructPartitionInfo: Error, partition start address must be specified"},
};
} // namespace

// NotFound from NextCommand ends the run with 0. A name that matches no prefix leaves result at 0,
// and the loop moves on.
int TextScriptRunner::Run(std::FILE *script, int64_t length) {
    ScriptReader reader(script, length);
    while (reader.BeforeEnd()) {
        std::string name;
        const Status status = reader.NextCommand(name);
        if (status == Status::ReadError) {
            return kReadError;
        }
        if (status == Status::NotFound) {
            break;
        }
        int result = 0;
        if (BeginsWith(name, "create")) {
            std::printf("\ncreate partition:");
            // "Done" only for a table that changed: a failed create has
            // printed its reason and the phone keeps its old table.
            result = Create(reader);
            if (result == 0) {
                std::printf(" Done");
            }
        } else if (BeginsWith(name, "append")) {
            // Nothing is read for append, so result stays 0 and the loop goes on from where the
            // reader stands.
            std::printf("\nappend partition is not implement yet");
        } else if (BeginsWith(name, "flash")) {
            std::printf("\nflash partition:");
            result = Flash(reader);
        }
        // Only a read error stops the run; -1 from Create or Flash has already printed its reason.
        if (result == kReadError) {
            return kReadError;
        }
    }
    return 0;
}

// Every key of the block is searched from start, the reader position just behind the command name.
int TextScriptRunner::Create(ScriptReader &reader) {
    const int64_t start = reader.Position();
    // The head string is the base that BuildList extends with the partition list.
    std::string cmdline = PartitionTable::kCmdlineHead;
    std::string value;
    Status status = reader.FindValue("default", true, start, value);
    if (status == Status::ReadError) {
        return kReadError;
    }
    // Only a value beginning with "true" selects the default; a missing key or any other value
    // builds the list from the groups.
    if (status == Status::Found && BeginsWith(value, "true")) {
        std::printf("\nusing default partition");
        cmdline = PartitionTable::kDefaultCmdline;
        // With the default, the rest of the block is skipped up to its end line; when no end line
        // is found, the command fails with -1.
        status = reader.ToEndLine();
        if (status == Status::ReadError) {
            return kReadError;
        }
        if (status == Status::NotFound) {
            std::printf("\nError, end of command keyword is not found.");
            return -1;
        }
    } else {
        bool built = false;
        if (BuildList(reader, start, cmdline, built) == Status::ReadError) {
            return kReadError;
        }
        if (!built) {
            std::printf("\nError, failed to construct  partition table, exit!");
            return -1;
        }
    }
    // update_ptn_by_cmdline gives 0 when it refuses the line.
    if (table_.update_ptn_by_cmdline(cmdline.c_str()) == 0) {
        std::printf("\nError, failed to update the partition table.");
        return -1;
    }
    return 0;
}

// The returned status and built are separate: ReadError aborts, NotFound means a required key was
// missing (message printed), and Found with built false means placing or appending failed. built
// becomes true only after every group was appended.
Status TextScriptRunner::BuildList(ScriptReader &reader, int64_t start, std::string &cmdline, bool &built) {
    PartitionListBuilder list(table_, cmdline);
    int64_t group = start;
    for (bool more = true; more;) {
        std::string values[3];
        // after records the furthest reader position reached by the group's keys, so the next
        // group begins behind all of them.
        int64_t after = group;
        for (size_t i = 0; i < 3; ++i) {
            const Status status = reader.FindValue(kGroupKeys[i].key, false, group, values[i]);
            if (status != Status::Found) {
                if (status == Status::NotFound) {
                    std::printf("%s", kGroupKeys[i].missing);
                }
                return status;
            }
            // Keys may appear in any order: with address first and length last, after ends at the
            // length value.
            after = std::max(after, reader.Position());
        }
        std::string attribute;
        const Status status = reader.FindValue("attribute", false, group, attribute);
        if (status == Status::ReadError) {
            return status;
        }
        if (status == Status::Found) {
            // attribute is optional; when it is absent it stays empty and after keeps the position
            // reached by the required keys.
            after = reader.Position();
        }
        const std::string &length = values[1];
        std::string address = values[2];
        // An address beginning with '-' asks the builder to place the partition behind the
        // previous one, using this length; the result is written as hex text.
        if (address[0] == '-') {
            const auto placed = list.PlaceNext(length);
            if (!placed) {
                // Found with built false makes Create print its construct error instead of a
                // missing-key one.
                return Status::Found;
            }
            address = HexText(*placed);
        }
        // A length beginning with '-' takes the rest of the flash, so no address is passed to
        // Append.
        if (!list.Append(values[0], length, length[0] == '-' ? nullptr : &address, attribute)) {
            return Status::Found;
        }
        // The reader is moved behind the group so that NextIsEndLine checks the text that follows
        // it.
        reader.Seek(after);
        bool isEnd = false;
        const Status next = reader.NextIsEndLine(isEnd);
        if (next == Status::ReadError) {
            return next;
        }
        // The end of the file also ends the list.
        more = next == Status::Found && !isEnd;
        // The next group's keys are searched from behind this one.
        group = after;
    }
    cmdline = list.Cmdline();
    built = true;
    return Status::Found;
}

// An optional cmdline key updates the kernel command line before anything is flashed; if the
// update fails, Flash gives -1 and nothing is flashed.
int TextScriptRunner::Flash(ScriptReader &reader) {
    const int64_t start = reader.Position();
    std::string value;
    Status status = reader.FindValue("cmdline", true, start, value);
    if (status == Status::ReadError) {
        return kReadError;
    }
    if (status == Status::Found && !table_.updateKernelCmdline(value.c_str())) {
        return -1;
    }
    std::string name;
    std::string file;
    // Both keys are searched from the block start, so their order in the script does not matter; a
    // missing name or file prints the same message.
    for (auto [key, into] : {std::pair{"name", &name}, std::pair{"file", &file}}) {
        status = reader.FindValue(key, false, start, *into);
        if (status == Status::ReadError) {
            return kReadError;
        }
        if (status == Status::NotFound) {
            std::printf("\nError, partition name must be specified");
            return -1;
        }
    }
    // The image is flashed before the end line is checked, so trailing data gives -1 after the
    // flash has happened.
    operations_.flashPartition(name.c_str(), file.c_str());
    bool isEnd = false;
    if (reader.NextIsEndLine(isEnd) == Status::ReadError) {
        return kReadError;
    }
    if (!isEnd) {
        std::printf("\nError, unrecognised data in the flash command session");
        return -1;
    }
    return 0;
}

} // namespace vrdn::ambrosk

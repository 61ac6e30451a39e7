/*
 * Runs the technician's menu loop. Run prints the menu, reads one key and hands valid digits to
 * Select, which calls PartitionTable or PartitionOperations directly, or runs Create for option 1.
 * Create asks with AskValue and AskYesNo, builds a command line with PartitionListBuilder and
 * hands it to the table's update_ptn_by_cmdline. Typed-ahead input is cleared before questions,
 * and the end of input becomes -1 or nullopt in each helper, so a closed input ends the current
 * selection with -1.
 */
#include "InteractiveMenu.h"

#include <cstdio>
#include <cstring>

#include "PartitionListBuilder.h"

namespace vrdn::ambrosk {

namespace {
constexpr const char *kMenu =
    "\n\nFlash Partition Utility\n=========================\n\n1. Create Partition Table\n2. "
    "Append a new Partition\n3. Delete Partition Table\n4. Display Partition Table\n5. "
    "Erase A Partition\n6. Flash Partition\n7. Exit\n8. Loop Back Test\n\nSelect: ";
// Only an answer with this label may be empty in AskValue.
constexpr const char *kAttributesLabel = "Parition Attributes";
// Answer limits: 16 characters for names, 1023 for addresses, sizes, attributes and file names, 15
// for the erase word.
constexpr size_t kNameLimit = 16;
constexpr size_t kValueLimit = 1023;
constexpr size_t kEraseWord = 15;
constexpr int kEndOfInput = -1;
} // namespace

int InteractiveMenu::Run() {
    int result = 0;
    for (;;) {
        std::fflush(stdout);
        std::fputs(kMenu, stderr);
        input_.DiscardPending();
        const int choice = input_.ReadChar();
        // Run returns the last selection's result, so "7" after a failed selection exits with that
        // failure.
        if (choice == kEndOfInput || choice == '7') {
            return result;
        }
        if (choice < '1' || choice > '9') {
            std::printf("\nInvalid input.");
            continue;
        }
        // '9' passes the range check but runs nothing and keeps the previous result.
        if (choice != '9') {
            result = Select(choice);
        }
    }
}

int InteractiveMenu::Select(int choice) {
    switch (choice) {
    case '1':
        std::printf("\nCreate partition table");
        return Create();
    // Option 2 only prints and sets the result to 0.
    case '2':
        std::printf("\nappend a partition");
        return 0;
    case '3': {
        std::printf("\nWarning!Delete partition table will cause the device unbootable, confirm(y/n): ");
        std::fflush(stdout);
        input_.DiscardPending();
        const int answer = input_.ReadChar();
        if (answer == kEndOfInput) {
            return -1;
        }
        // Only a lowercase "y" deletes; any other key returns 0 without asking again, unlike
        // AskYesNo.
        return answer == 'y' ? table_.deletePartitionTable(port_, progress_) : 0;
    }
    case '4':
        std::printf("\nshow partition table");
        return table_.showPartitionTable();
    case '5': {
        std::printf("\nEnter Partition Name:");
        std::fflush(stdout);
        // Only the first word of the line names the partition; a blank line gives an empty word,
        // refused below.
        const auto name = input_.ReadWord(kEraseWord);
        if (!name) {
            return -1;
        }
        if (name->empty()) {
            std::printf("\nError, Empty partition name");
            return -1;
        }
        return operations_.erasePartition(name->c_str());
    }
    case '6': {
        const auto name = AskValue("Enter partition name", "Parition name", kNameLimit);
        // The file is asked only when a name was given; the end of input at either prompt returns
        // -1.
        const auto file = name ? AskValue("Enter file name", "Parition name", kValueLimit) : std::nullopt;
        if (!file) {
            return -1;
        }
        return operations_.flashPartition(name->c_str(), file->c_str());
    }
    // Run has already filtered the range, '7' and '9', so this is '8'.
    default: // '8'
        return operations_.loopBackTest(input_);
    }
}

int InteractiveMenu::AskYesNo(const char *question) {
    for (;;) {
        std::printf("%s", question);
        std::fflush(stdout);
        input_.DiscardPending();
        const int answer = input_.ReadChar();
        if (answer == kEndOfInput) {
            return -1;
        }
        if (answer == 'y' || answer == 'n') {
            return answer == 'y' ? 1 : 0;
        }
    }
}

std::optional<std::string> InteractiveMenu::AskValue(const char *question, const char *label, size_t limit) {
    for (;;) {
        input_.DiscardPending();
        std::printf("%s: ", question);
        std::fflush(stdout);
        bool tooLong = false;
        // limit sets tooLong, and a line that is too long is asked for again.
        auto answer = input_.ReadLine(limit, tooLong);
        if (!answer) {
            return std::nullopt;
        }
        if (tooLong) {
            std::printf("\n%s is too long!", label);
        } else if (answer->empty() && std::strcmp(label, kAttributesLabel) != 0) {
            std::printf("\n%s cannot be empty!", label);
        } else {
            return answer;
        }
    }
}

int InteractiveMenu::Create() {
    // The builder starts from the table's command line head, and each confirmed partition is
    // appended to it.
    PartitionListBuilder list(table_, PartitionTable::kCmdlineHead);
    if (table_.Loaded()) {
        const int replace = AskYesNo("\nWarning! The old partition table will be replaced, continue? y/n ");
        // replace is 0 for "n", which ends Create with 0 and keeps the old table.
        if (replace <= 0) {
            return replace;
        }
    }
    const int useDefault = AskYesNo("\nUsing default? y/n ");
    if (useDefault < 0) {
        return -1;
    }
    // With the default chosen the loop never runs, and the default command line goes to the table
    // unchanged.
    std::string cmdline = PartitionTable::kDefaultCmdline;
    // more starts at 1 only when the default is declined; number counts only confirmed partitions.
    for (int number = 1, more = !useDefault; more == 1;) {
        std::printf("\nCreating new partition %d:\n", number);
        const auto name = AskValue("Enter Partition Name(1-16 characters)", "Parition name", kNameLimit);
        auto address = name
                           ? AskValue("Enter Parition Start Address(0xnnnn)", "Parition Address", kValueLimit)
                           : std::nullopt;
        const auto size =
            address ? AskValue("Enter Parition Size(0xnnnn)", "Parition Size", kValueLimit) : std::nullopt;
        const auto attributes =
            size ? AskValue("Enter Parition Attributes(ro/lk)", kAttributesLabel, kValueLimit) : std::nullopt;
        if (!attributes) {
            return -1;
        }
        // An address beginning with "-" is placed by the builder: the first at the aligned
        // 0x07C04000, each later one at the aligned end of the one before. HexText then writes it
        // in place of the "-" as an explicit address.
        if ((*address)[0] == '-') {
            const auto placed = list.PlaceNext(*size);
            if (!placed) {
                return -1;
            }
            std::printf("\nblockAlignedAddr = 0x%x, lastlen = 0x%x", *placed,
                        static_cast<uint32_t>(list.RunningLength()));
            *address = HexText(*placed);
        }
        const int confirm = AskYesNo("\nconfirm: y/n ");
        if (confirm < 0) {
            return -1;
        }
        if (confirm == 1) {
            // A refused Append ends Create with -1 and drops every partition typed so far.
            if (!list.Append(*name, *size, &*address, *attributes)) {
                return -1;
            }
            std::printf("\n%s", list.Cmdline().c_str());
            std::printf("\npartition %d created", number++);
        } else {
            // A cancelled "-" partition has already moved the builder's running place, so the next
            // one is placed behind it.
            std::printf("\npartition %d cancelled", number);
        }
        more = AskYesNo("\ncreate next partition: y/n ");
        if (more < 0) {
            return -1;
        }
        // Copied after each round, so the text handed to the table holds every partition confirmed
        // so far.
        cmdline = list.Cmdline();
    }
    // update_ptn_by_cmdline gives non-zero on success, which becomes 0 here, and 0 on failure,
    // which becomes -1.
    return table_.update_ptn_by_cmdline(cmdline.c_str()) != 0 ? 0 : -1;
}

} // namespace vrdn::ambrosk

/*
 * Checks how Lathwen loads a libcarvolt.so and then switches a phone into a mode over a serial
 * port. Each test builds a temporary program tree with LathwenTree, which installs the row's
 * library in lib/ or beside the program. It then runs the program against a ConsolePhone whose
 * port carries the row's description and whose responder answers one echo. Before the run, another
 * library is placed in the phone's working folder. The test checks the output, the empty error
 * output, the exit status, the bytes the phone received and that the phone recorded no violations.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConsolePhone.h"
#include "phonesim/ScriptResponder.h"
#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ProgramTree.h"
#include "vrdn/testing/TempDir.h"

using vrdn::console::testing::ConsolePhone;
using vrdn::phonesim::ScriptResponder;

namespace {

// Failures after the arguments are accepted exit with this, while the argument-count rows expect
// status 0.
constexpr int kFailed = 255; // -1 as an exit status
// Every output ends with this when the library or the phone's port is not found; library errors
// print their own line before it.
const std::string kNoPort =
    "\nError, USB to Serial driver is not loaded, check to make sure the target is in USB "
    "download mode, Exit.";

// Lathwen copied into a tree of its own, with the Carvolt it is to load.
class LathwenTree {
public:
    // library: the file to install as libcarvolt.so (empty: none), in lib/
    // or, with inBin, beside the program.
    explicit LathwenTree(const std::string &library, bool inBin = false) : tree_(root_.Path()) {
        tree_.AddLibrary(vrdn::testing::PlatformLibraryPath());
        // AddProgram returns the path of the copied program, which Program() hands to
        // ConsolePhone::Run.
        program_ = tree_.AddProgram(LATHWEN_PROGRAM);
        if (!library.empty()) {
            // copy_file with default options throws if the source is missing or the target already
            // exists, failing the test before the program runs.
            std::filesystem::copy_file(library, (inBin ? tree_.Bin() : tree_.Lib()) / "libcarvolt.so");
        }
    }
    const std::filesystem::path &Program() const { return program_; }

private:
    // Declaration order matters: root_ must be built before tree_, whose initializer reads
    // root_.Path(), and it is destroyed after tree_.
    vrdn::testing::TempDir root_;
    vrdn::testing::ProgramTree tree_;
    std::filesystem::path program_;
};

// A one-step script: the responder expects the single byte expect and replies with reply. In the
// wrong-echo row 'c' comes back for 'u', and the program reports it in hex as 63.
std::shared_ptr<ScriptResponder> Echo(uint8_t expect, uint8_t reply) {
    return std::make_shared<ScriptResponder>(std::vector<ScriptResponder::Step>{{{expect}, {reply}}});
}

// One table row. library is the file installed as libcarvolt.so (empty: none), inBin puts it
// beside the program, description is the port description the phone carries, and received holds
// the bytes the phone must get.
struct Case {
    const char *name;
    std::string library;
    bool inBin;
    std::vector<std::string> args;
    std::shared_ptr<ScriptResponder> phone;
    std::string description;
    std::string out;
    int status;
    std::vector<uint8_t> received;
};

class LathwenProgramTest : public ::testing::TestWithParam<int> {};

std::vector<Case> Cases() {
    // The description the rows expect the program to look for; the row with another description
    // ends with kNoPort alone. The rows also show that the mode word need only begin as expected,
    // since "dlx" still selects download.
    const std::string phone = "Veradyne USB to Serial";
    return {
        {"no argument", CARVOLT_LIBRARY, false, {}, nullptr, phone, "\nInvalid command argument.", 0, {}},
        {"two arguments",
         CARVOLT_LIBRARY,
         false,
         {"dl", "x"},
         nullptr,
         phone,
         "\nInvalid command argument.",
         0,
         {}},
        {"no library",
         "",
         false,
         {"dl"},
         nullptr,
         phone,
         "\nError, Failed to load carvolt" + kNoPort,
         kFailed,
         {}},
        {"library without the operation",
         FAKE_CARVOLT_EMPTY,
         false,
         {"dl"},
         nullptr,
         phone,
         "\nmyPortEnumFunc is null" + kNoPort,
         kFailed,
         {}},
        {"no phone among the ports",
         CARVOLT_LIBRARY,
         false,
         {"dl"},
         nullptr,
         "Other Serial Device",
         kNoPort,
         kFailed,
         {}},
        {"download mode",
         CARVOLT_LIBRARY,
         false,
         {"dl"},
         Echo('u', 'u'),
         phone,
         "\nEntering USB download mode .. \nsuccess.",
         0,
         {'u'}},
        {"calibration by prefix",
         CARVOLT_LIBRARY,
         false,
         {"calibrate"},
         Echo('c', 'c'),
         phone,
         "\nEntering calibration mode .. \nsuccess.",
         0,
         {'c'}},
        {"library beside the program",
         CARVOLT_LIBRARY,
         true,
         {"dlx"},
         Echo('u', 'u'),
         phone,
         "\nEntering USB download mode .. \nsuccess.",
         0,
         {'u'}},
        {"invalid mode",
         CARVOLT_LIBRARY,
         false,
         {"x"},
         nullptr,
         phone,
         "\nError, invalid mode parameter",
         kFailed,
         {}},
        {"wrong echo",
         CARVOLT_LIBRARY,
         false,
         {"dl"},
         Echo('u', 'c'),
         phone,
         "\nEntering USB download mode .. \nError: received invalid the echo character 63.\nFailed.",
         kFailed,
         {'u'}},
    };
}

} // namespace

TEST_P(LathwenProgramTest, Row) {
    // The row is copied out because Cases() returns a temporary vector.
    const Case c = Cases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    LathwenTree tree(c.library, c.inBin);
    ConsolePhone phone(c.phone, 5, c.description);
    // A library in the working folder is never taken.
    std::filesystem::copy_file(FAKE_CARVOLT_FOUND, phone.Folder() / "libcarvolt.so");

    const auto result = phone.Run(tree.Program(), c.args, {{"VRDN_TEST_UNIT_MS", "20"}});

    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(phone.ReceivedOnce(c.received.size()), c.received);
    EXPECT_TRUE(phone.Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Lathwen, LathwenProgramTest, ::testing::Range(0, static_cast<int>(Cases().size())));

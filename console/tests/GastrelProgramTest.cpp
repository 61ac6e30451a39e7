/*
 * Runs the Gastrel program once per row of a table and checks what it prints, its exit status and
 * what a simulated phone received. Each row gives the arguments and a factory for a fresh
 * HeartbeatPhone, or null where no phone is attached. It also gives the expected output, error
 * output, status and received bytes, and RunRow from ProgramRow.h carries the row out. The suite
 * is instantiated over the index range of Rows(), so a row added to the table becomes a test with
 * no other change.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ProgramRow.h"
#include "phonesim/HeartbeatPhone.h"

using namespace vrdn::console::testing;
using vrdn::phonesim::HeartbeatPhone;
using vrdn::phonesim::PhoneSide;

namespace {

// Output that every mode-0x77 row starts with. The missing-port row expects it too, so the program
// prints it before it tries to open the port.
const std::string kPrompt77 = "Desired mode=0x77 \nPlease power up MS (10 second timeout) ...\n";

// Returns a factory, not a phone: the lambda captures greeting and answer by value and builds a
// new HeartbeatPhone on each call, so each run gets a phone of its own.
std::function<std::shared_ptr<PhoneSide>()> Heartbeat(std::vector<uint8_t> greeting,
                                                      std::vector<uint8_t> answer) {
    return [greeting, answer] {
        // In the rows, greeting bytes are read until the heartbeat appears ({0x11, 0x22, 0x77}
        // gives attempts=3), and answer bytes come after the mode byte is written.
        HeartbeatPhone::Behaviour behaviour;
        behaviour.greeting = greeting;
        behaviour.answer = answer;
        return std::make_shared<HeartbeatPhone>(behaviour);
    };
}

class GastrelProgramTest : public ::testing::TestWithParam<int> {};

std::vector<ProgramRow> Rows() {
    // The rows show that the mode argument is read as hex and keeps only its low byte ("1ca"
    // writes 0xca). Mode 0xca is written without waiting for a heartbeat. 0x77 reaches the phone
    // only after a heartbeat, so rows that stop earlier expect no received bytes. Each failure
    // exits 1.
    return {
        {"two arguments",
         GASTREL_PROGRAM,
         {"COM5", "115k"},
         nullptr,
         {},
         "\nUsage:  Gastrel port baud mode(0x77:DLMODE)",
         "",
         1,
         {}},
        {"mode that is no number",
         GASTREL_PROGRAM,
         {"COM5", "115k", "dl"},
         nullptr,
         {},
         "\nUsage:  Gastrel port baud mode(0x77:DLMODE)",
         "",
         1,
         {}},
        {"speed without its own rate at 115200",
         GASTREL_PROGRAM,
         {"COM5", "3m", "77"},
         nullptr,
         {},
         "\nInvalid baud rate\n",
         "",
         1,
         {}},
        {"heartbeat and download mode",
         GASTREL_PROGRAM,
         {"COM5", "921k", "77"},
         Heartbeat({0x77}, {0x77}),
         {},
         kPrompt77 + "target heartbeat received=0x77 at attempts=1\nWrite pcg_cmd=77\n"
                     "*********The phone is in download mode now******* 77\n",
         "",
         0,
         {0x77}},
        {"heartbeat at the third byte",
         GASTREL_PROGRAM,
         {"COM5", "115k", "77"},
         Heartbeat({0x11, 0x22, 0x77}, {0x10, 0x77}),
         {},
         kPrompt77 + "target heartbeat received=0x77 at attempts=3\nWrite pcg_cmd=77\n"
                     "*********The phone is in download mode now******* 77\n",
         "",
         0,
         {0x77}},
        {"wrong heartbeat",
         GASTREL_PROGRAM,
         {"COM5", "115k", "77"},
         Heartbeat({1, 2, 3, 4, 5}, {0x77}),
         {},
         kPrompt77 + "wrong target heartbeat 5\n",
         "",
         1,
         {}},
        {"no confirmation",
         GASTREL_PROGRAM,
         {"COM5", "812k", "0x77"},
         Heartbeat({0x77}, {9, 9, 9, 9, 0x19}),
         {},
         kPrompt77 + "target heartbeat received=0x77 at attempts=1\nWrite pcg_cmd=77\n"
                     "Can not get response from the target!!!! 19\n",
         "",
         1,
         {0x77}},
        {"mode ca skips the heartbeat",
         GASTREL_PROGRAM,
         {"COM5", "460k", "ca"},
         Heartbeat({}, {0x77}),
         {},
         "Desired mode=0xca \nPlease power up MS (10 second timeout) ...\nWrite pcg_cmd=ca\n"
         "*********The phone is in download mode now******* 77\n",
         "",
         0,
         {0xCA}},
        {"low byte of the mode",
         GASTREL_PROGRAM,
         {"COM5", "115k", "1ca"},
         Heartbeat({}, {0x77}),
         {},
         "Desired mode=0xca \nPlease power up MS (10 second timeout) ...\nWrite pcg_cmd=ca\n"
         "*********The phone is in download mode now******* 77\n",
         "",
         0,
         {0xCA}},
        {"silent phone",
         GASTREL_PROGRAM,
         {"COM5", "115k", "77"},
         Heartbeat({}, {}),
         {},
         kPrompt77 + "TOOL_ReadComPortWithTimeout timeout = 10!\nreading com port error!\n",
         "",
         1,
         {}},
        {"missing port",
         GASTREL_PROGRAM,
         {"COM9", "115k", "77"},
         nullptr,
         {},
         kPrompt77 + "open com port error!\n",
         "",
         1,
         {}},
    };
}

} // namespace

// Rows() is rebuilt for each test, and the parameter picks one row by its index.
TEST_P(GastrelProgramTest, Row) { RunRow(Rows()[static_cast<size_t>(GetParam())]); }

// Range is half-open, so the 11 rows give indices 0 through 10, one test each.
INSTANTIATE_TEST_SUITE_P(Gastrel, GastrelProgramTest, ::testing::Range(0, static_cast<int>(Rows().size())));

// Ctrl-C ends a program that waits for a phone at once, and the port it held
// is free for the next program.
#include <gtest/gtest.h>

#include <csignal>

#include "BackgroundProgram.h"
#include "ConsolePhone.h"
#include "ProgramRow.h"
#include "TestImages.h"
#include "vrdn/platform/serial_io.h"
#include "vrdn/testing/ScopedEnv.h"

using namespace vrdn::console::testing;
using namespace std::chrono_literals;

namespace {

struct Waiting {
    const char *name;
    std::filesystem::path program;
    std::vector<std::string> args;
    // What it prints before it starts to wait.
    std::string waits;
    // It writes to the phone before it waits.
    bool sends = true;
};

class WaitingProgramsTest : public ::testing::TestWithParam<int> {};

std::vector<Waiting> Rows() {
    return {
        // Until FP_StartOK comes, without a limit.
        {"wendra-buffered",
         WENDRA_BUFFERED_PROGRAM,
         {"COM5", "115k", "image.bin", "20"},
         "Flashing image..."},
        // Its synchronisation repeats without a limit.
        {"ulvaro", ULVARO_PROGRAM, {"COM5", "115k", "-f", "image.bin", "20"}, "USB Flashing ...image.bin"},
        // Ten minutes for the read-back's first reply.
        {"pirolt", PIROLT_PROGRAM, {"COM5", "921k", "out.bin", "20000", "800"}, "Capturing image..."},
        // Ten seconds for each of five heartbeat reads.
        {"gastrel",
         GASTREL_PROGRAM,
         {"COM5", "115k", "77"},
         "Please power up MS (10 second timeout) ...\n",
         false},
        // The driver's heartbeat, without a limit.
        {"quentar", QUENTAR_PROGRAM, {"COM5", "d", "1", "image.bin"}, "", false},
    };
}

TEST_P(WaitingProgramsTest, InterruptEndsTheWaitAndFreesThePort) {
    const Waiting row = Rows()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(row.name);
    ConsolePhone phone(nullptr); // records and stays silent
    phone.WriteFile("image.bin", Pattern(0x400, 2));
    BackgroundProgram program(row.program, row.args, {{"VRDN_COM_DIR", phone.ComDir().string()}},
                              phone.Folder());
    ASSERT_TRUE(program.Started());
    // Waiting: it has said so and sent the phone its first bytes.
    EXPECT_TRUE(program.WaitForOutput(row.waits, 10s)) << program.Out();
    if (row.sends) {
        EXPECT_FALSE(phone.ReceivedOnce(1).empty());
    }
    EXPECT_FALSE(program.Wait(300ms)) << "ended by itself: " << program.Out();

    const auto start = std::chrono::steady_clock::now();
    program.Signal(SIGINT);
    ASSERT_TRUE(program.Wait(2s)) << program.Out();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(program.EndSignal(), SIGINT);

    vrdn::testing::ScopedEnv com("VRDN_COM_DIR", phone.ComDir().string());
    int error = 0;
    const auto port = vrdn::platform::SerialIo::Open("COM5", &error);
    EXPECT_NE(port, nullptr) << "error " << error;
}

INSTANTIATE_TEST_SUITE_P(Programs, WaitingProgramsTest, ::testing::Range(0, static_cast<int>(Rows().size())));

} // namespace

// The port registry, the serial device list and the WinUSB mapping file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "ExpectedCodes.h"
#include "PortsEnvironment.h"
#include "halvex/PortException.h"
#include "halvex/PortManager.h"
#include "ostrel/LogManager.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/TempDir.h"

using namespace halvex::testing;
using vrdn::phonesim::PtyTransport;
using vrdn::testing::RecordingLogger;

namespace {

// Exit code the child ends with when ReleasedLogger is used after Release; the exit test expects
// 0, so this code makes that case fail.
constexpr int kUsedAfterRelease = 3;

// Stands for a logger its owner has released: any use after that ends the
// process with kUsedAfterRelease. It is kept, so no sanitizer is needed to
// see the use.
class ReleasedLogger : public RecordingLogger {
public:
    // All arguments are ignored: before Release it reports success, after Release it calls _exit
    // at once, which skips atexit handlers and static destructors, so nothing later can change the
    // exit code.
    bool Log(unsigned, int, const char *, int, unsigned, bool, const char *, ...) override {
        if (released_) {
            _exit(kUsedAfterRelease);
        }
        return true;
    }
    // The flag only goes one way; nothing sets it back.
    void Release() { released_ = true; }

private:
    bool released_ = false;
};

// Holds the ReleasedLogger the first exit case makes, so its release lambda can reach it as the
// derived type; it is not deleted here, so a later Log call meets the flag and not freed memory.
ReleasedLogger *g_keptLogger = nullptr;

// Each test gets its own PortsEnvironment, a recording logger and its own simulated phones. The
// constructor makes logger_ the library's logger, and the destructor empties the process-wide
// registry so no port from one test is handed out by GetPort in the next.
class PortManagerTest : public ::testing::Test {
protected:
    // The port this default setting might give is dropped; the call is made only so messages from
    // static calls that take no logger, such as GetSerialDeviceList, reach logger_.
    PortManagerTest() {
        // The library logs through the logger of the last GetPort.
        Port::PortSetting none;
        PortManager::GetPort(none, &logger_);
    }
    // Runs while env_ and phones_ still exist, since members are destroyed only after this body.
    ~PortManagerTest() override { PortManager::ReleaseAllPorts(); }

    // Opens a pty phone and publishes it in the COM folder under the given number; phones_ keeps
    // it, so the pty stays open for the rest of the test. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value. The returned reference stays valid when phones_
    // grows, because only the unique_ptr moves.
    PtyTransport &Publish(int number, const std::string &description = PtyTransport::kPhoneDescription) {
        phones_.push_back(std::make_unique<PtyTransport>());
        EXPECT_TRUE(phones_.back()->Open());
        EXPECT_TRUE(phones_.back()->Publish(env_.ComDir(), number, description));
        return *phones_.back();
    }
    // A WinUSB request for a mapping number; all other fields keep their defaults.
    Port::PortSetting UsbSetting(int number) {
        Port::PortSetting setting;
        setting.portNumber = number;
        setting.portKind = 4; // WinUSB
        return setting;
    }
    std::string ReadMapping() const { return vrdn::testing::TempDir::ReadFile(env_.MappingFile()); }

    // Declared first, so the environment variables are set before logger_ and phones_ exist and
    // are still set when they are destroyed.
    PortsEnvironment env_;
    RecordingLogger logger_;
    std::vector<std::unique_ptr<PtyTransport>> phones_;
};

// Numbers 0 and 256 throw with code -1. Kinds 0, 2 and 5 give nullptr without throwing. An
// unpublished COM number, and a WinUSB number with no mapping set up, also give nullptr, with an
// Info line that names the port.
TEST_F(PortManagerTest, GetPortArgumentTable) {
    Publish(5);
    for (const int number : {0, 256}) {
        try {
            PortManager::GetPort(ComSetting(number), &logger_);
            // Reached only when GetPort returned instead of throwing; the number is reported.
            FAIL() << number;
        } catch (const PortException &e) {
            EXPECT_STREQ("Invalid port number!", e.GetErrorMessage());
            EXPECT_EQ(-1, e.GetErrorCode());
        }
    }
    for (const int kind : {0, 2, 5}) {
        Port::PortSetting setting = ComSetting(5);
        setting.portKind = kind;
        EXPECT_EQ(nullptr, PortManager::GetPort(setting, &logger_)) << kind;
    }
    // Only COM5 was published, so COM6 has no device.
    EXPECT_EQ(nullptr, PortManager::GetPort(ComSetting(6), &logger_));
    EXPECT_TRUE(
        logger_.Has(Severity::Info, "[Port6]PortManager->GetPort() Error: The comport 6 is not available."));
    // No WinUSB mapping exists in this test, so number 5 fails for that kind even though COM5
    // exists.
    EXPECT_EQ(nullptr, PortManager::GetPort(UsbSetting(5), &logger_));
    EXPECT_TRUE(
        logger_.Has(Severity::Info, "[Port5]PortManager->GetPort() Error: The USBport is not available."));
}

// With the COM folder empty, the message is logged at Error, not the Info of a single missing
// number; GetPort still returns nullptr.
TEST_F(PortManagerTest, NoDevicesAtAll) {
    EXPECT_EQ(nullptr, PortManager::GetPort(ComSetting(5), &logger_));
    EXPECT_TRUE(logger_.Has(Severity::Error,
                            "[Port5]PortManager->No serial port/device available now. Please open "
                            "deivce manager to verify."));
}

// The registry is keyed by number and kind: a repeated setting returns the cached object, and the
// same number on the other kind gets its own port. Releasing removes the entry, a second release
// throws, and a later GetPort makes a new entry.
TEST_F(PortManagerTest, OnePortPerNumberAndKind) {
    Publish(5);
    ASSERT_TRUE(PortManager::GetWinusbList());
    // The mapping file starts empty, so the first unseen path gets 1 and the next gets 2;
    // UsbSetting then asks for those numbers.
    ASSERT_EQ(1u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_e720#A#{g}"));
    ASSERT_EQ(2u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_e720#B#{g}"));
    Port *com = PortManager::GetPort(ComSetting(5), &logger_);
    ASSERT_NE(nullptr, com);
    // The second call returns the same pointer, and the log still counts 1 port, so no second
    // entry was made.
    EXPECT_EQ(com, PortManager::GetPort(ComSetting(5), &logger_));
    EXPECT_TRUE(logger_.Has(Severity::Info,
                            "[Port5]PortManager->Port 5 was created successfully. There is 1 port "
                            "in the PortManager."));
    Port *usb = PortManager::GetPort(UsbSetting(2), &logger_);
    ASSERT_NE(nullptr, usb);
    // GetPortType gives the kind the port was made for: 4 here, 1 for the COM port below.
    EXPECT_EQ(4, usb->GetPortType());
    EXPECT_TRUE(logger_.Has(Severity::Info,
                            "[Port2]PortManager->USBport 2 was created successfully. There are 2 "
                            "ports in the PortManager."));
    EXPECT_NE(nullptr, PortManager::GetPort(UsbSetting(1), &logger_));
    EXPECT_NE(com, PortManager::GetPort(UsbSetting(1), &logger_));
    // The same number on the other kind is another port.
    Publish(2);
    Port *com2 = PortManager::GetPort(ComSetting(2), &logger_);
    ASSERT_NE(nullptr, com2);
    EXPECT_NE(usb, com2);
    EXPECT_EQ(1, com2->GetPortType());
    // Making COM2 did not replace the WinUSB 2 entry.
    EXPECT_EQ(usb, PortManager::GetPort(UsbSetting(2), &logger_));

    PortManager::ReleasePort(com);
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]PortManager->Release port."));
    // Released twice: refused without touching the gone object.
    try {
        PortManager::ReleasePort(com);
        FAIL() << "no exception";
    } catch (const PortException &e) {
        EXPECT_EQ(expected::kReleaseFailed, e.GetErrorCode());
        EXPECT_STREQ("Failed to release the COM port!", e.GetErrorMessage());
    }
    // The prefix is PortNA and not Port5: the pointer is not found in the registry, so no port
    // number goes into the line.
    EXPECT_TRUE(logger_.Has(
        Severity::Info, "[PortNA]PortManager->Release port failed. Not found the port in the PortManager"));
    // After release, GetPort builds a new entry for COM5, and the new port starts closed.
    Port *again = PortManager::GetPort(ComSetting(5), &logger_);
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->IsOpen());
}

// Release closes what it removes. COM5 is opened through the registry, then released; if the
// descriptor stayed open, the next Open would fail as two holders do in the serial port tests.
TEST_F(PortManagerTest, ReleaseClosesAnOpenPort) {
    // phone must live until the end so the pty exists for both opens; the void cast only marks it
    // as used.
    auto &phone = Publish(5);
    Port *port = PortManager::GetPort(ComSetting(5), &logger_);
    ASSERT_EQ(expected::kOk, port->Open());
    PortManager::ReleasePort(port);
    // The line is free again: a new port opens it.
    Port *next = PortManager::GetPort(ComSetting(5), &logger_);
    EXPECT_EQ(expected::kOk, next->Open());
    (void)phone;
}

// The registry may still hold open ports when the process ends, after their
// owner released the logger they were made with (the owner's order, not
// ours): ending the process must not log through it.
TEST_F(PortManagerTest, ProcessExitNeverUsesTheLoggerOfAPortLeftOpen) {
    // Each case makes a logger and says how its owner releases it; the child runs the same steps
    // with both: open a port, release the logger, exit.
    struct Case {
        const char *name;
        std::function<ILogger *()> make;
        std::function<void(ILogger *)> release;
    };
    const Case cases[] = {
        {"logger marked released", [] { return g_keptLogger = new ReleasedLogger; },
         [](ILogger *) { g_keptLogger->Release(); }},
        // Freed for real: the sanitizers of the test build see the use.
        {"Ostrel logger released by its manager", [] { return LogManager::GetLogger("logger.ExitTest"); },
         [](ILogger *logger) { LogManager::ReleaseLogger(logger); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EXIT runs the block in a child process, so its registry, open port and static
        // teardown never reach the parent. std::exit(0) runs static destructors and atexit
        // handlers, where a port left open could log. Codes 10 and 11 tell set-up failures apart
        // from a logger use (3) or a crash.
        EXPECT_EXIT(
            {
                PtyTransport phone;
                if (!phone.Open() || !phone.Publish(env_.ComDir(), 5)) {
                    // The pty could not be opened or published in the child.
                    _exit(10);
                }
                ILogger *logger = c.make();
                Port *port = PortManager::GetPort(ComSetting(5), logger);
                if (!port || port->Open() != expected::kOk) {
                    // Without an open port the exit would not test what the case is about.
                    _exit(11);
                }
                c.release(logger);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// COM7 is published before COM5, yet the list gives COM5 first. Each description is "COMn - "
// followed by the published description. A buffer of size 0 is refused while devices exist.
TEST_F(PortManagerTest, SerialDeviceList) {
    Publish(7, "Other Serial");
    Publish(5);
    Port::DevInfo list[4];
    int count = -1;
    EXPECT_FALSE(PortManager::GetSerialDeviceList(list, 0, &count));
    EXPECT_TRUE(logger_.Has(
        Severity::Error, "[PortNA]PortManager->Error - buffer size too small for number of serial devices"));
    ASSERT_TRUE(PortManager::GetSerialDeviceList(list, 4, &count));
    ASSERT_EQ(2, count);
    EXPECT_EQ(5, list[0].number);
    EXPECT_STREQ("COM5 - Veradyne USB to Serial", list[0].description);
    EXPECT_STREQ("COM7 - Other Serial", list[1].description);
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[PortNA]PortManager->here are 2 serial devices:"));
    // IsPortAlive and GetSerialPortFriendlyName answer from the same device set: 7 is there, 6 was
    // never published, and the name lookup gives nullptr for it.
    EXPECT_TRUE(PortManager::IsPortAlive(7));
    EXPECT_FALSE(PortManager::IsPortAlive(6));
    EXPECT_STREQ("COM7 - Other Serial", PortManager::GetSerialPortFriendlyName(7));
    EXPECT_EQ(nullptr, PortManager::GetSerialPortFriendlyName(6));
}

// With no devices, size 0 is enough: the call succeeds with count 0, unlike SerialDeviceList,
// where size 0 fails.
TEST_F(PortManagerTest, EmptyFolderGivesAnEmptyList) {
    Port::DevInfo list[1];
    int count = -1;
    EXPECT_TRUE(PortManager::GetSerialDeviceList(list, 0, &count));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[PortNA]PortManager->No serial devices found"));
}

// COM6 and com9 are regular files and are not counted. COM8 is a symlink whose target is followed,
// so the count of 2 is COM5 and COM8.
TEST_F(PortManagerTest, EntriesThatAreNoDevicesAreNotListed) {
    Publish(5);
    env_.Temp().WriteFile("com/COM6", "not a device");
    env_.Temp().WriteFile("com/com9", "");
    // The relative target resolves against the link's own folder, so COM8 points at ComDir()/COM5.
    std::filesystem::create_symlink("COM5", env_.ComDir() / "COM8"); // a link to a link counts
    EXPECT_EQ(2, PortManager::EnumerateSerialDevices());
    EXPECT_TRUE(PortManager::IsPortAlive(8));
    EXPECT_FALSE(PortManager::IsPortAlive(6));
}

TEST_F(PortManagerTest, MappingFileExample) {
    std::filesystem::create_directories(env_.StateDir());
    env_.Temp().WriteFile("state/USBMapping", "1:=A#x#g\n2:=B#y#g\n");
    ASSERT_TRUE(PortManager::GetWinusbList());
    EXPECT_EQ(2u, PortManager::GetMappingNum("C#y#h"));
    EXPECT_EQ(3u, PortManager::GetMappingNum("D#z#g"));
    ASSERT_TRUE(PortManager::UpdateWinusbList());
    EXPECT_EQ("1:=A#x#g\n2:=C#y#h\n3:=D#z#g\n", ReadMapping());
    for (const char *line : {"Port:1 on A#x#g.", "Port:2 on C#y#h.", "Port:3 on D#z#g."}) {
        EXPECT_TRUE(logger_.Has(Severity::Info,
                                std::string("[PortNA]PortManager->Success to update mapping file. ") + line))
            << line;
    }
    // The list is empty until it is read again.
    EXPECT_EQ(1u, PortManager::GetMappingNum("E#w#g"));
    // Reading again brings back the three lines written, so "F#z#k" matches D's segment "z" and
    // gets 3.
    ASSERT_TRUE(PortManager::GetWinusbList());
    EXPECT_EQ(3u, PortManager::GetMappingNum("F#z#k"));
}

// A segment must match as a whole: "loc_1-2" is not taken from "loc_1-2.3", and "5&1a&0&1" not
// from "5&1a&0&12", so each gets a new number. Paths with fewer than two '#', and nullptr, give 0,
// which is never a mapping number.
TEST_F(PortManagerTest, MappingNumbersMatchWholeInstanceSegments) {
    ASSERT_TRUE(PortManager::GetWinusbList());
    EXPECT_EQ(1u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_e720#loc_1-2.3#{g}"));
    EXPECT_EQ(2u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_e720#loc_1-2#{g}"));
    EXPECT_EQ(3u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_2132#5&1a&0&12#{g}"));
    EXPECT_EQ(4u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_2132#5&1a&0&1#{g}"));
    // Same location, other product: the same phone after re-enumeration.
    EXPECT_EQ(1u, PortManager::GetMappingNum("\\\\?\\usb#vid_1234&pid_2132#loc_1-2.3#{g}"));
    EXPECT_EQ(0u, PortManager::GetMappingNum("no-hash"));
    EXPECT_EQ(0u, PortManager::GetMappingNum("one#hash"));
    EXPECT_EQ(0u, PortManager::GetMappingNum(nullptr));
}

TEST_F(PortManagerTest, MappingFileReading) {
    struct Case {
        const char *name;
        const char *content;
        const char *nextNumberPath;
        unsigned next;
    };
    const Case cases[] = {
        {"stops at the first bad line", "1:=A#a#g\nx:=B#b#g\n3:=C#c#g\n", "Z#c#g", 2},
        {"number zero is bad", "0:=A#a#g\n", "A#a#g", 1},
        {"blank path is bad", "1:=\n2:=B#b#g\n", "B#b#g", 1},
        {"no line feed at the end", "4:=A#a#g", "A#a#g", 4},
        {"highest number plus one", "7:=A#a#g\n2:=B#b#g\n", "N#n#g", 8},
    };
    std::filesystem::create_directories(env_.StateDir());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env_.Temp().WriteFile("state/USBMapping", c.content);
        // Each read replaces the list, so no case sees numbers from the one before.
        ASSERT_TRUE(PortManager::GetWinusbList());
        EXPECT_EQ(c.next, PortManager::GetMappingNum(c.nextNumberPath));
    }
}

// A missing file is created empty, in a state folder with mode 0700. Masking with 0777 drops the
// file-type bits before the compare.
TEST_F(PortManagerTest, MissingMappingFileIsCreatedInAPrivateFolder) {
    ASSERT_TRUE(PortManager::GetWinusbList());
    ASSERT_TRUE(std::filesystem::exists(env_.MappingFile()));
    EXPECT_EQ("", ReadMapping());
    struct stat st {};
    ASSERT_EQ(0, stat(env_.StateDir().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

// A directory with content stands at the file's path, so the write cannot land there. The update
// returns false and keeps the directory, which stays the only entry in the state folder, so
// nothing else is left there.
TEST_F(PortManagerTest, FailedReplaceKeepsWhatWasThereAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(PortManager::GetWinusbList());
    // Adds one new entry, number 1, so the update has something to write.
    PortManager::GetMappingNum("B#b#g");
    // Something that cannot be replaced by a file stands where the file goes.
    std::filesystem::remove(env_.MappingFile());
    std::filesystem::create_directories(env_.MappingFile() / "kept");
    EXPECT_FALSE(PortManager::UpdateWinusbList());
    EXPECT_TRUE(logger_.Has(Severity::Error, "[PortNA]PortManager->Failed to open mapping file.\n"));
    // The record never reached a file: no success is claimed for it.
    EXPECT_FALSE(logger_.Contains("Success to update mapping file"));
    EXPECT_TRUE(std::filesystem::is_directory(env_.MappingFile() / "kept"));
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(env_.StateDir())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(1u, entries);
}

// With a 4-byte buffer the version is cut so that out[3] ends the string, at most 3 characters; a
// null buffer gives kFail.
TEST_F(PortManagerTest, DllVersionIsCutToTheBuffer) {
    PortManager manager;
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(0, manager.GetDllVersion(out, sizeof(out)));
    EXPECT_EQ('\0', out[3]);
    EXPECT_EQ(expected::kFail, manager.GetDllVersion(nullptr, 4));
}

} // namespace

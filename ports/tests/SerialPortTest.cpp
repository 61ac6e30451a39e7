// SerialPort against a phone on a pty published as a COM port.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <unistd.h>

#include "ExpectedCodes.h"
#include "PortsEnvironment.h"
#include "halvex/PortException.h"
#include "halvex/PortManager.h"
#include "halvex/SerialPort.h"
#include "phonesim/PtyTransport.h"
#include "phonesim/ScriptResponder.h"
#include "vrdn/testing/RecordingLogger.h"

using namespace halvex::testing;
using vrdn::phonesim::PtyTransport;
using vrdn::testing::RecordingLogger;

namespace {

// The number every test publishes its phone under and opens.
constexpr int kPort = 5;

using namespace std::chrono_literals;

// OpenPort builds a SerialPort directly, outside the registry. This fixture never empties the
// registry, so a test that uses PortManager::GetPort releases its port itself.
class SerialPortTest : public ::testing::Test {
protected:
    // A phone on COM5 that echoes nothing and records everything.
    void Publish(std::shared_ptr<vrdn::phonesim::PhoneSide> side = nullptr) {
        // A null side gives a phone with no responder. An ASSERT failing here returns only from
        // Publish; the test body goes on.
        phone_ = std::make_unique<PtyTransport>(std::move(side));
        ASSERT_TRUE(phone_->Open());
        ASSERT_TRUE(phone_->Publish(env_.ComDir(), kPort));
    }
    // The port is returned even if Open failed; the EXPECT records the failure, and later calls
    // then fail on the closed port.
    std::unique_ptr<SerialPort> OpenPort(Port::PortSetting setting = ComSetting(kPort)) {
        auto port = std::make_unique<SerialPort>(setting, &logger_);
        EXPECT_EQ(expected::kOk, port->Open());
        return port;
    }

    PortsEnvironment env_;
    RecordingLogger logger_;
    std::unique_ptr<PtyTransport> phone_;
};

TEST_F(SerialPortTest, BytesCrossBothWaysUnchangedInRawMode) {
    // Bytes a cooked line would eat or change: ^C ^D LF CR XON XOFF 0xFF.
    const std::vector<uint8_t> special = {0x03, 0x04, 0x0A, 0x0D, 0x11, 0x13, 0xFF};
    // One step: the phone expects the special bytes and answers with the same bytes. The phone's
    // record checks the way out and the port's read checks the way back.
    auto script = std::make_shared<vrdn::phonesim::ScriptResponder>(
        std::vector<vrdn::phonesim::ScriptResponder::Step>{{special, special}});
    Publish(script);
    // As a loader gets it: from the registry, then opened.
    Port *port = PortManager::GetPort(ComSetting(kPort), &logger_);
    ASSERT_NE(nullptr, port);
    ASSERT_EQ(expected::kOk, port->Open());
    ASSERT_EQ(expected::kOk, port->WriteComPortWithTimeout(special.data(), special.size(), 2));
    std::vector<uint8_t> back(special.size());
    ASSERT_EQ(expected::kOk, port->ReadComPortWithTimeout(back.data(), back.size(), 2));
    EXPECT_EQ(special, back);
    EXPECT_TRUE(script->Done());
    EXPECT_TRUE(phone_->Record().Violations().empty());
    EXPECT_EQ(special, phone_->Record().Bytes());
    EXPECT_TRUE(logger_.Has(Severity::Info, "[Port5]SerialPort->Opened COM5"));
    // Released here because the fixture does not empty the registry.
    PortManager::ReleasePort(port);
}

// The first holder has the line to itself: a second SerialPort on COM5 fails with the CreateFile
// message until the first closes.
TEST_F(SerialPortTest, SecondOpenOfTheSamePortFailsWhileTheFirstHoldsIt) {
    Publish();
    auto first = OpenPort();
    SerialPort second(ComSetting(kPort), &logger_);
    EXPECT_EQ(expected::kFail, second.Open());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(
        logger_.Has(Severity::Error,
                    "[Port5]SerialPort->Failed to open the COM port (CreateFile return invalid handle)!"));
    EXPECT_EQ(expected::kOk, first->Close());
    EXPECT_EQ(expected::kOk, second.Open());
}

// The phone sends nothing: after the 1 s time-out the read returns kFail and prints the time-out
// text to stdout, which is captured for an exact compare.
TEST_F(SerialPortTest, SilentPhoneEndsTheTimedReadWithTheTimeoutText) {
    Publish();
    auto port = OpenPort();
    unsigned char buffer[4];
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(expected::kFail, port->ReadComPortWithTimeout(buffer, sizeof(buffer), 1));
    EXPECT_EQ("ReadComPortWithTimeout timeout = 1!\n", ::testing::internal::GetCapturedStdout());
}

// After HangUp the read must return kFail and not success with no bytes.
TEST_F(SerialPortTest, PhoneHangingUpFailsTheReadInsteadOfReturningNothing) {
    Publish();
    auto port = OpenPort();
    phone_->HangUp();
    unsigned char buffer[4];
    EXPECT_EQ(expected::kFail, port->ReadComPortWithTimeout(buffer, sizeof(buffer), 5));
}

// Two of the four bytes arrive: the read still fails, but those bytes are already in the buffer.
// Stdout is captured only to keep the time-out text out of the test output.
TEST_F(SerialPortTest, PartOfTheAnswerThenSilenceIsStillATimeout) {
    Publish();
    auto port = OpenPort();
    phone_->Send(std::vector<uint8_t>{1, 2});
    unsigned char buffer[4] = {};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(expected::kFail, port->ReadComPortWithTimeout(buffer, sizeof(buffer), 1));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(2, buffer[1]);
}

TEST_F(SerialPortTest, OpenChecksTheSettings) {
    Publish();
    struct Case {
        const char *name;
        Port::PortSetting setting;
        int result;
        const char *logged;
    };
    // Starts from ComSetting(kPort) and applies one change, so each case differs from a working
    // setting only in the fields it names.
    auto with = [](auto change) {
        Port::PortSetting setting = ComSetting(kPort);
        change(setting);
        return setting;
    };
    // Parity 3 with flow 5 and parity 4 with flow 1 are accepted, along with 921600 baud; parity
    // 5, stop bits 3, flow 6 and data bits 9 are refused, and only data bits 9 expects a SetState
    // message.
    const Case cases[] = {
        {"port 0", with([](auto &s) { s.portNumber = 0; }), expected::kFail, nullptr},
        {"port 256", with([](auto &s) { s.portNumber = 256; }), expected::kFail, nullptr},
        {"parity 5", with([](auto &s) { s.parity = 5; }), expected::kFail, nullptr},
        {"stop bits 3", with([](auto &s) { s.stopBits = 3; }), expected::kFail, nullptr},
        {"flow 6", with([](auto &s) { s.flowControl = 6; }), expected::kFail, nullptr},
        {"data bits 9", with([](auto &s) { s.dataBits = 9; }), expected::kFail,
         "Failed to SetState. Close the COM port. Return E_FAIL."},
        {"mark parity, two stop bits, xon/xoff", with([](auto &s) {
             s.parity = 3;
             s.stopBits = 2;
             s.flowControl = 5;
         }),
         expected::kOk, nullptr},
        {"space parity, hardware flow, 921600", with([](auto &s) {
             s.parity = 4;
             s.flowControl = 1;
             s.baudRate = 921600;
         }),
         expected::kOk, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logger_.Clear();
        SerialPort port(c.setting, &logger_);
        EXPECT_EQ(c.result, port.Open());
        // A refused configuration leaves the port closed.
        EXPECT_EQ(c.result == expected::kOk, port.IsOpen());
        // The Initialize message is checked only for COM5 cases; the port 0 and 256 cases expect
        // no text.
        if (c.result != expected::kOk && c.setting.portNumber == kPort) {
            EXPECT_TRUE(logger_.Contains("Exception in call to Initialize COM port."));
        }
        if (c.logged) {
            EXPECT_TRUE(logger_.Contains(c.logged));
        }
    }
}

// 1 and 255 are the ends of the accepted range: Open gets past the number check and fails only
// because no device is published, as the CreateFile message and the missing range message show.
TEST_F(SerialPortTest, NumbersOneAndTwoFiftyFivePassTheRangeCheck) {
    for (const int number : {1, 255}) {
        SerialPort port(ComSetting(number), &logger_);
        EXPECT_EQ(expected::kFail, port.Open()); // no such entry
        EXPECT_TRUE(logger_.Contains("Failed to open the COM port (CreateFile return invalid handle)!"));
        EXPECT_FALSE(logger_.Contains("The port number is wrong"));
        logger_.Clear();
    }
}

// A WinUSB setting is refused in the constructor, so the throw happens before any object exists.
TEST_F(SerialPortTest, WrongKindThrowsFromTheConstructor) {
    Port::PortSetting setting = ComSetting(kPort);
    setting.portKind = 4; // WinUSB
    try {
        SerialPort port(setting, &logger_);
        FAIL() << "no exception";
    } catch (const BaseException &e) {
        EXPECT_STREQ("Wrong port type!", e.GetErrorMessage());
        EXPECT_EQ(-1, e.GetErrorCode());
    }
}

// Without a logger, each I/O call returns kFail. Close gives kHandle, and ControlQuery and
// Reserved1 report kNotImpl.
TEST_F(SerialPortTest, PortWithoutLoggerRefusesWork) {
    Publish();
    SerialPort port(ComSetting(kPort), nullptr);
    unsigned char buffer[4] = {};
    int length = 4;
    unsigned count = 0;
    char text[8] = {};
    EXPECT_EQ(expected::kFail, port.Open());
    EXPECT_EQ(expected::kFail, port.SetBaudRate(9600));
    EXPECT_EQ(expected::kFail, port.Clear());
    EXPECT_EQ(expected::kFail, port.WriteString("x"));
    EXPECT_EQ(expected::kFail, port.Write(buffer, 1));
    EXPECT_EQ(expected::kFail, port.WriteFormat("%d", 1));
    EXPECT_EQ(expected::kFail, port.WriteComPortWithTimeout(buffer, 1, 1));
    EXPECT_EQ(expected::kFail, port.ReadComPortWithTimeout(buffer, 1, 1));
    EXPECT_EQ(expected::kFail, port.ReadUntil(text, sizeof(text), 1, &count, 1));
    EXPECT_EQ(expected::kFail, port.Read(buffer, &length));
    EXPECT_EQ(expected::kFail, port.WriteByte(1));
    EXPECT_EQ(expected::kFail, port.WaitFor("x", text, &count, 1));
    EXPECT_EQ(expected::kFail, port.SetRTS(true));
    EXPECT_EQ(expected::kHandle, port.Close());
    EXPECT_EQ(expected::kNotImpl, port.ControlQuery("OTPStatus", text, &length, 8));
    EXPECT_EQ(expected::kNotImpl, port.Reserved1());
}

// No phone is needed because Open is never called. Close, ReadByte and Clear return kFail, but
// SetBaudRate throws kNotOpen, unlike the case with no logger, where it returns kFail.
TEST_F(SerialPortTest, ClosedPortFailsAndSetBaudRateThrows) {
    SerialPort port(ComSetting(kPort), &logger_);
    unsigned char byte = 0;
    EXPECT_EQ(expected::kFail, port.Close());
    EXPECT_EQ(expected::kFail, port.ReadByte(&byte));
    EXPECT_EQ(expected::kFail, port.Clear());
    try {
        port.SetBaudRate(9600);
        FAIL() << "no exception";
    } catch (const PortException &e) {
        EXPECT_EQ(expected::kNotOpen, e.GetErrorCode());
        EXPECT_STREQ("The port is not open!", e.GetErrorMessage());
    }
}

// Zero lengths return kOk at once, without waiting on the silent phone; length stays 0.
TEST_F(SerialPortTest, ZeroLengthsReturnAtOnce) {
    Publish();
    auto port = OpenPort();
    unsigned char buffer[1];
    int length = 0;
    EXPECT_EQ(expected::kOk, port->Read(buffer, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(expected::kOk, port->ReadComPortWithTimeout(buffer, 0, 1));
    EXPECT_EQ(expected::kOk, port->WriteComPortWithTimeout(buffer, 0, 1));
}

// A rate of 0 is refused with an Error line. 921600 is accepted, and the Verbose line ends in
// CRLF.
TEST_F(SerialPortTest, SetBaudRate) {
    Publish();
    auto port = OpenPort();
    EXPECT_EQ(expected::kFail, port->SetBaudRate(0));
    EXPECT_TRUE(logger_.Has(Severity::Error, "[Port5]SerialPort->Invalid baud rate!"));
    EXPECT_EQ(expected::kOk, port->SetBaudRate(921600));
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[Port5]SerialPort->Set baudrate to 921600\r\n"));
}

// Arguments are buffer, size, lines, count and time-out. A time-out of 0 throws kZeroTimeout even
// with size 10001, so the time-out is checked first; with time-out 1, size 10001 throws kTooBig.
// 10000 is accepted, and "a\n" ends one line with count 2.
TEST_F(SerialPortTest, ReadUntilLimits) {
    Publish();
    auto port = OpenPort();
    char out[16] = {};
    unsigned count = 99;
    // Turns a thrown PortException into its code and a normal return into 0, so both throw cases
    // compare as plain values.
    const auto code = [&](auto call) {
        try {
            call();
        } catch (const PortException &e) {
            return e.GetErrorCode();
        }
        return 0;
    };
    EXPECT_EQ(expected::kZeroTimeout, code([&] { port->ReadUntil(out, 10001, 1, &count, 0); }));
    EXPECT_EQ(expected::kTooBig, code([&] { port->ReadUntil(out, 10001, 1, &count, 1); }));
    std::vector<char> big(10000);
    phone_->Send(std::string("a\n"));
    EXPECT_EQ(expected::kOk, port->ReadUntil(big.data(), 10000, 1, &count, 1));
    EXPECT_EQ(2u, count);
    EXPECT_STREQ("a\n", big.data());

    // Size 1 has no room for a byte: it ends at the first attempt and the
    // byte waiting on the line stays there.
    phone_->Send(std::string("z"));
    EXPECT_EQ(expected::kBufferFull, port->ReadUntil(out, 1, 1, &count, 1));
    EXPECT_EQ(0u, count);
    // Zero lines read at most one byte.
    EXPECT_EQ(expected::kOk, port->ReadUntil(out, sizeof(out), 0, &count, 1));
    EXPECT_EQ(1u, count);
    EXPECT_STREQ("z", out);
    // Size 3: two bytes fill it.
    phone_->Send(std::string("xyz\n"));
    // Size 3 minus one byte for the terminator leaves 2: "xy" fills it, and count is 2.
    EXPECT_EQ(expected::kBufferFull, port->ReadUntil(out, 3, 1, &count, 1));
    EXPECT_EQ(2u, count);
    EXPECT_STREQ("xy", out);
}

// "ab" has no line feed, so the read waits out the 1 s time-out, returns kTimeout with count 2 and
// logs the partial bytes in a Receive record.
TEST_F(SerialPortTest, ReadUntilTimesOut) {
    Publish();
    auto port = OpenPort();
    char out[16];
    unsigned count = 0;
    phone_->Send(std::string("ab"));
    EXPECT_EQ(expected::kTimeout, port->ReadUntil(out, sizeof(out), 1, &count, 1));
    EXPECT_EQ(2u, count);
    EXPECT_TRUE(logger_.Has(Severity::Error, "[Port5]SerialPort->Timeout."));
    EXPECT_TRUE(logger_.Contains("<Receive Bytes=2>ab</Receive>"));
}

// WaitFor returns 1, not an error code, when the text comes without a line feed. With "boot
// ok\r\n" it returns kOk and sets length to the bytes plus one (9 + 1 = 10). Its Receive record
// quotes the byte count, unlike ReadUntil's.
TEST_F(SerialPortTest, WaitForNeedsTheTextAndALineFeed) {
    Publish();
    auto port = OpenPort();
    char out[64];
    unsigned length = sizeof(out);
    phone_->Send(std::string("ready"));
    EXPECT_EQ(1, port->WaitFor("ready", out, &length, 1));
    EXPECT_TRUE(logger_.Has(Severity::Error, "[Port5]SerialPort->Timeout."));

    length = sizeof(out);
    phone_->Send(std::string("boot ok\r\n"));
    EXPECT_EQ(expected::kOk, port->WaitFor("ok", out, &length, 1));
    EXPECT_EQ(10u, length); // bytes collected + 1
    EXPECT_STREQ("boot ok\r\n", out);
    EXPECT_TRUE(logger_.Contains("<Receive Bytes=\"9\">boot ok\r\n</Receive>"));

    // A length of 1 leaves no room: 1 is returned and length stays 1. 10001 goes over the size
    // limit and throws.
    length = 1;
    EXPECT_EQ(1, port->WaitFor("ok", out, &length, 1));
    EXPECT_EQ(1u, length);
    length = 10001;
    EXPECT_THROW(port->WaitFor("ok", out, &length, 1), PortException);
}

// Interrupt makes the next writes report kOk without sending, and the next ReadUntil returns
// kInterrupted and clears the flag. The phone then holds exactly the 3 bytes of the last write, so
// the first two never reached it.
TEST_F(SerialPortTest, InterruptStopsWritesAndTheNextLineRead) {
    Publish();
    auto port = OpenPort();
    port->Interrupt();
    const unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(expected::kOk, port->Write(data, sizeof(data)));
    EXPECT_EQ(expected::kOk, port->WriteComPortWithTimeout(data, sizeof(data), 1));
    char out[8];
    unsigned count = 0;
    EXPECT_EQ(expected::kInterrupted, port->ReadUntil(out, sizeof(out), 1, &count, 1));
    // The flag is cleared: writes go out again.
    EXPECT_EQ(expected::kOk, port->WriteComPortWithTimeout(data, sizeof(data), 1));
    ASSERT_TRUE(phone_->Record().WaitForBytes(3, std::chrono::seconds(2)));
    EXPECT_EQ(std::vector<uint8_t>(data, data + 3), phone_->Record().Bytes());
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[Port5]SerialPort->User called interrupt."));
}

TEST_F(SerialPortTest, WritesAndTheirSendRecords) {
    Publish();
    auto port = OpenPort();
    // A null buffer throws instead of returning a code.
    EXPECT_THROW(port->Write(nullptr, 3), PortException);
    // Each text write empties the queues first: the phone takes every
    // write in before the next goes out.
    EXPECT_EQ(expected::kOk, port->WriteString("AT\r"));
    ASSERT_TRUE(phone_->Record().WaitForBytes(3, std::chrono::seconds(2)));
    EXPECT_EQ(expected::kOk, port->WriteFormat("N=%d;", 42));
    ASSERT_TRUE(phone_->Record().WaitForBytes(8, std::chrono::seconds(2)));
    EXPECT_EQ(expected::kOk, port->WriteByte(0x141)); // low byte only
    ASSERT_TRUE(phone_->Record().WaitForBytes(9, std::chrono::seconds(2)));
    EXPECT_EQ(std::vector<uint8_t>({'A', 'T', '\r', 'N', '=', '4', '2', ';', 0x41}),
              phone_->Record().Bytes());
    EXPECT_TRUE(logger_.Contains("<Send Bytes=3>AT\r</Send>"));
    EXPECT_TRUE(logger_.Contains("<Send Bytes=5>N=42;</Send>"));
    // WriteByte's byte 0x41 is logged as its decimal value, 65.
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[Port5]SerialPort->65"));
}

// The 9000-byte write returns kOk; its one Send record is cut to at most 8192 characters and still
// ends with the closing tag.
TEST_F(SerialPortTest, LongTrafficIsCutToFitTheLoggerAndNeverThrows) {
    Publish();
    auto port = OpenPort();
    std::vector<unsigned char> data(9000, 'x');
    EXPECT_EQ(expected::kOk, port->Write(data.data(), static_cast<unsigned>(data.size())));
    bool found = false;
    for (const auto &line : logger_.Lines()) {
        if (line.text.find("<Send Bytes=9000>") != std::string::npos) {
            found = true;
            EXPECT_LE(line.text.size(), 8192u);
            EXPECT_EQ("</Send>", line.text.substr(line.text.size() - 7));
        }
    }
    EXPECT_TRUE(found);
}

// TrafficLogLevel in the SerialPort section is kept only for some values: 3 stays, while 7, -3 and
// "x" give 0. FootprintLevel 2 comes from the same section. Each pass builds its own
// PortsEnvironment, which sets the variables to its own ini before the constructor reads it; Open
// is not needed.
TEST_F(SerialPortTest, TrafficLevelOutsideTheSeveritiesCountsAsZero) {
    struct Case {
        const char *value;
        int level;
    };
    for (const Case c : {Case{"3", 3}, Case{"7", 0}, Case{"-3", 0}, Case{"x", 0}}) {
        PortsEnvironment env(std::string("[SerialPort]\nTrafficLogLevel=") + c.value +
                             "\nFootprintLevel=2\n");
        SerialPort port(ComSetting(kPort), &logger_);
        EXPECT_EQ(c.level, port.GetTrafficLevel()) << c.value;
        EXPECT_EQ(2, port.GetFootprintLevel());
    }
}

// On the pty, SetRTS returns kOk for both values; clearing logs "Reset RTS".
TEST_F(SerialPortTest, RtsOnAPtyIsNotAnError) {
    Publish();
    auto port = OpenPort();
    EXPECT_EQ(expected::kOk, port->SetRTS(true));
    EXPECT_EQ(expected::kOk, port->SetRTS(false));
    EXPECT_TRUE(logger_.Has(Severity::Verbose, "[Port5]SerialPort->Reset RTS"));
}

TEST_F(SerialPortTest, PartialWriteContinuesWithTheRest) {
    Publish();
    // The phone stops reading until the line's buffer is full, so the write
    // goes out in parts; every byte arrives exactly once.
    phone_->SetRefuseWrites(true);
    auto port = OpenPort();
    // i * 7 cut to a byte repeats only every 256 bytes, so lost, doubled or reordered bytes show
    // in the compare.
    std::vector<unsigned char> data(200000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 7);
    }
    // After 300 ms the phone reads again. Until then the write waits on a full line, well inside
    // its 5 s time-out.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        phone_->SetRefuseWrites(false);
    });
    EXPECT_EQ(expected::kOk,
              port->WriteComPortWithTimeout(data.data(), static_cast<unsigned>(data.size()), 5));
    release.join();
    ASSERT_TRUE(phone_->Record().WaitForBytes(data.size(), std::chrono::seconds(5)));
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), phone_->Record().Bytes());
}

TEST_F(SerialPortTest, TimedWriteEndsOnceNothingWentOutForItsTimeout) {
    Publish();
    // The phone stops reading: the line fills, then takes nothing more.
    phone_->SetRefuseWrites(true);
    auto port = OpenPort();
    // 1 << 20 is 1 MiB, far more than the stalled line takes in, so the write can only end by its
    // time-out.
    std::vector<unsigned char> data(1 << 20, 0x5A);
    std::promise<int> result;
    auto outcome = result.get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        result.set_value(port->WriteComPortWithTimeout(data.data(), static_cast<unsigned>(data.size()), 1));
    });
    // A bound far above the 1 s time-out; hanging up frees a write that
    // overstays it.
    const bool ended = outcome.wait_for(30s) == std::future_status::ready;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!ended) {
        // Hanging up only when the write overstayed lets the join below return; the ASSERT then
        // reports the case.
        phone_->HangUp();
    }
    writer.join();
    ASSERT_TRUE(ended) << "a write without progress outlasted its 1 s time-out by more than 29 s";
    EXPECT_EQ(expected::kFail, outcome.get());
    // elapsed is taken once the result is ready, so it bounds the write's own time from below: at
    // least the 1 s time-out.
    EXPECT_GE(elapsed, 1s);
}

TEST_F(SerialPortTest, TimedWriteToASlowPhoneCountsOnlyTimeWithoutProgress) {
    // The phone's own reader stays away from the line from the start; the
    // test reads it instead, 4 KiB every 25 ms: the whole write takes longer
    // than its 2 s time-out, but never goes that long without progress.
    phone_ = std::make_unique<PtyTransport>();
    phone_->SetRefuseWrites(true);
    ASSERT_TRUE(phone_->Open());
    ASSERT_TRUE(phone_->Publish(env_.ComDir(), kPort));
    auto port = OpenPort();
    // 512 KiB read 4 KiB at a time is 128 reads; at 25 ms each that is about 3.2 s, over the 2 s
    // time-out, yet progress comes every 25 ms.
    std::vector<unsigned char> data(512 * 1024);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 13);
    }
    std::vector<unsigned char> received;
    // Reads the master side directly. received is touched only by this thread until the join,
    // after which the compare reads it; the 30 s deadline ends the loop if the write stalls.
    std::thread slowPhone([&] {
        std::vector<unsigned char> buffer(4096);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (received.size() < data.size() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(25ms);
            // read may return fewer bytes than asked, or -1; only positive counts are added.
            const ssize_t n = read(phone_->MasterDescriptor(), buffer.data(), buffer.size());
            if (n > 0) {
                received.insert(received.end(), buffer.begin(), buffer.begin() + n);
            }
        }
    });
    EXPECT_EQ(expected::kOk,
              port->WriteComPortWithTimeout(data.data(), static_cast<unsigned>(data.size()), 2));
    slowPhone.join();
    EXPECT_EQ(data, received);
}

} // namespace

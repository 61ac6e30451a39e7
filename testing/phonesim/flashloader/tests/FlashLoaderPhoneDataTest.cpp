// The phone's side of erase, read-back, device records and commands.

#include <gtest/gtest.h>

#include "HostBytes.h"

namespace vrdn::phonesim {
namespace {

using namespace test::wire;
using test::Ack;
using test::Command;
using test::HostDriver;
using test::Message;
using test::Pattern;
using test::Sum8;

// Drives a FlashLoaderPhone through HostDriver for erases, read-backs, device records, the memory
// size query, RPMB keys, auto-close and reset. Each test also checks the reply bytes and the
// phone's logs and violations. k4GiB marks where the sector form of addresses begins.
constexpr uint64_t k4GiB = uint64_t{1} << 32;

class PhoneData : public ::testing::Test {
protected:
    FlashLoaderPhone phone;
    HostDriver host{phone};
};

TEST_F(PhoneData, EraseAnswersEightBytesAfterTheNoise) {
    phone.WriteMemory(0x1000, Pattern(0x3000, 1));
    FlashLoaderFaults faults;
    // The first reply is preceded by two noise replies, each 8 bytes long like the erase answer
    // itself.
    faults.noise[0] = {0x26, 0x99};
    phone.SetFaults(faults);
    host.Send(Message(kCleanReq, 0, {0x2000, 0x2FFF}));
    EXPECT_EQ(host.Take(8), (std::vector<uint8_t>{0x26, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(host.Take(8)[0], 0x99);
    EXPECT_EQ(host.Take(8), (std::vector<uint8_t>{kCleanDone, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(host.Pending(), 0u);
    EXPECT_EQ(phone.ReadMemory(0x2000, 0x1000), std::vector<uint8_t>(0x1000, 0xFF));
    EXPECT_EQ(phone.ReadMemory(0x1000, 0x1000), Pattern(0x1000, 1));
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(PhoneData, EraseForms) {
    phone.WriteMemory(k4GiB - 4, Pattern(8, 1));
    // Sectors 0x7FFFFF to 0x800000 span 4 GiB - 512 to 4 GiB + 511, covering the 8 bytes written
    // across 4 GiB.
    host.Send(Message(kCleanReqSector, 0, {0x7FFFFF, 0x800000}));
    host.Take(8);
    EXPECT_EQ(phone.ReadMemory(k4GiB - 4, 8), std::vector<uint8_t>(8, 0xFF));
    phone.WriteMemory(0, Pattern(8, 1));
    // Byte form with both ends 0 erases the whole flash, leaving no page in use.
    host.Send(Message(kCleanReq, 0, {0, 0}));
    host.Take(8);
    EXPECT_EQ(phone.PagesInUse(), 0u);
    const std::vector<FlashLoaderErase> erases = phone.Erases();
    ASSERT_EQ(erases.size(), 2u);
    EXPECT_EQ(erases[0].first, k4GiB - 512);
    EXPECT_EQ(erases[0].last, k4GiB + 511);
    EXPECT_TRUE(erases[1].whole);
    EXPECT_TRUE(phone.Violations().empty());

    // This range ends at 4 GiB - 1.
    host.Send(Message(kCleanReqSector, 0, {0, 0x7FFFFF}));
    EXPECT_EQ(phone.Violations().size(), 1u) << "sector form for a range below 4 GiB";
}

TEST_F(PhoneData, UploadInBlocks) {
    FlashLoaderSettings settings;
    settings.uploadBlockSize = 0x300;
    phone.SetSettings(settings);
    const std::vector<uint8_t> data = Pattern(0x400, 5);
    phone.WriteMemory(k4GiB, data);
    // Sector 0x800000 is 4 GiB. A 0x300 block limit splits the 0x400 bytes into 0x300 and 0x100.
    host.Send(Message(kUploadReqSector, 0, {0x800000, 0x400, 0}));
    std::vector<uint8_t> got;
    for (uint32_t expected : {0x300u, 0x100u}) {
        test::Reply reply = host.Next();
        ASSERT_EQ(reply.code, kImageOk);
        ASSERT_EQ(reply.w1, expected);
        // Each block follows its announcement only after the host acknowledges it.
        host.Send(Ack(kImageOkAck));
        std::vector<uint8_t> block = host.Take(reply.w1);
        got.insert(got.end(), block.begin(), block.end());
    }
    EXPECT_EQ(host.Next().code, kFinished);
    host.Send(Ack(kFinishedAck));
    EXPECT_EQ(got, data);
    EXPECT_TRUE(phone.Uploads().at(0).finished);
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(PhoneData, UploadFaults) {
    FlashLoaderFaults faults;
    faults.oversizedUploadBlock = true;
    phone.SetFaults(faults);
    host.Send(Message(kUploadReq, 0, {0, 0x400, 0}));
    // The oversized fault announces one byte more than the 0x400 requested; Abort drops the
    // unfinished read-back.
    EXPECT_EQ(host.Next().w1, 0x401u);
    phone.Abort();

    faults = {};
    faults.shortUpload = true;
    phone.SetFaults(faults);
    FlashLoaderSettings settings;
    settings.uploadBlockSize = 0x100;
    phone.SetSettings(settings);
    host.Send(Message(kUploadReq, 0, {0, 0x400, 0}));
    host.Next();
    host.Send(Ack(kImageOkAck));
    host.Take(0x100);
    EXPECT_EQ(host.Next().code, kFinished) << "finished after one block of four";

    phone.Abort();
    // 0xFFFFFFFF plus 0x400 stays below the 8 GiB flash, so the byte form is served.
    host.Send(Message(kUploadReq, 0, {0xFFFFFFFF, 0x400, 0}));
    EXPECT_EQ(host.Next().code, kImageOk) << "below 8 GiB the phone has it";
    phone.Abort();
    // Sector 0xFFFFFF starts at 8 GiB - 512, and 0x400 bytes would run past the end. The phone
    // answers kAddrWrong with no violation.
    host.Send(Message(kUploadReqSector, 0, {0xFFFFFF, 0x400, 0}));
    EXPECT_EQ(host.Next().code, kAddrWrong);
    EXPECT_TRUE(phone.Violations().empty());
}

struct DeviceCase {
    const char *name;
    uint16_t download;
    uint16_t upload;
    DeviceRecord record;
    uint32_t length;
};

inline void PrintTo(const DeviceCase &c, std::ostream *os) { *os << c.name; }

class DeviceRecords : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceRecords, DownloadThenUpload) {
    const DeviceCase &c = GetParam();
    FlashLoaderPhone phone;
    HostDriver host(phone);
    const std::vector<uint8_t> data = Pattern(c.length, 0x80);
    // The second parameter is the 8-bit sum of the data, which the phone checks before storing.
    host.Send(Message(c.download, 3, {c.length, Sum8(data)}));
    EXPECT_EQ(host.Next().code, kImageOk);
    host.Send(data);
    test::Reply done = host.Next();
    EXPECT_EQ(done.code, kFinished);
    host.Send(Ack(kFinishedAck));
    EXPECT_EQ(phone.DeviceData(c.record), data);

    // DevInfo is always read back at 4096 bytes, so a shorter download comes back padded with
    // zeros.
    const uint32_t uploadLength = c.record == DeviceRecord::DevInfo ? 4096 : c.length;
    host.Send(Message(c.upload, 3, {uploadLength, 0}));
    // The upload reply is a 4-byte head with the code, then the record data in place of the words.
    std::vector<uint8_t> reply = host.Take(uploadLength + 4);
    EXPECT_EQ(reply[0], kFinished);
    std::vector<uint8_t> expected = data;
    expected.resize(uploadLength, 0);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 4, reply.end()), expected);
    EXPECT_EQ(host.Pending(), 0u);
    host.Send(Ack(kFinishedAck));
    EXPECT_TRUE(phone.Violations().empty());
    EXPECT_TRUE(phone.WaitForRequest(std::chrono::milliseconds(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Records, DeviceRecords,
    ::testing::Values(DeviceCase{"OneImei", kImeiDownload, kImeiUpload, DeviceRecord::Imei, 15},
                      DeviceCase{"TwoImeis", kImeiDownload, kImeiUpload, DeviceRecord::Imei, 30},
                      DeviceCase{"KeyBox", kKeyBoxDownload, kKeyBoxUpload, DeviceRecord::KeyBox, 16},
                      DeviceCase{"Ckdata", kCkdataDownload, kCkdataUpload, DeviceRecord::Ckdata, 2400},
                      DeviceCase{"ShortDevinfo", kDevInfoDownload, kDevInfoUpload, DeviceRecord::DevInfo, 1},
                      DeviceCase{"FullDevinfo", kDevInfoDownload, kDevInfoUpload, DeviceRecord::DevInfo,
                                 4096}),
    [](const auto &info) { return info.param.name; });

struct BadRequest {
    const char *name;
    std::vector<uint8_t> bytes;
};

inline void PrintTo(const BadRequest &c, std::ostream *os) { *os << c.name; }

class DeviceRecordChecks : public ::testing::TestWithParam<BadRequest> {};

TEST_P(DeviceRecordChecks, AreViolations) {
    FlashLoaderPhone phone;
    HostDriver host(phone);
    host.Send(GetParam().bytes);
    EXPECT_EQ(phone.Violations().size(), 1u);
}

std::vector<uint8_t> WrongSum() {
    std::vector<uint8_t> bytes = Message(kKeyBoxDownload, 3, {16, 0xF1});
    const std::vector<uint8_t> data(16, 0xFF); // sums to 0xF0
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DeviceRecordChecks,
    ::testing::Values(BadRequest{"ImeiOf20", Message(kImeiDownload, 3, {20, 0})},
                      BadRequest{"EmptyDevinfo", Message(kDevInfoDownload, 3, {0, 0})},
                      BadRequest{"LargeDevinfo", Message(kDevInfoDownload, 3, {4097, 0})},
                      BadRequest{"ShortDevinfoUpload", Message(kDevInfoUpload, 3, {100, 0})},
                      BadRequest{"UploadWithSum", Message(kCkdataUpload, 3, {2400, 1})},
                      BadRequest{"MemSizeOf16", Message(kMemSizeUpload, 3, {16, 0})},
                      BadRequest{"WrongSum", WrongSum()}),
    [](const auto &info) { return info.param.name; });

TEST_F(PhoneData, RefusedDeviceRecordsAndUploadNoise) {
    FlashLoaderFaults faults;
    // A kFailed refusal ends the download at once, so the host acknowledges without sending data.
    faults.refusal = kFailed;
    phone.SetFaults(faults);
    host.Send(Message(kCkdataDownload, 3, {2400, 0}));
    EXPECT_EQ(host.Next().code, kFailed);
    host.Send(Ack(kFinishedAck));

    faults = {};
    faults.noise[0] = {0x26, 0x27, 0x2A};
    phone.SetFaults(faults);
    host.Send(Message(kKeyBoxUpload, 3, {16, 0}));
    for (uint8_t code : {0x26, 0x27, 0x2A, 0x29})
        EXPECT_EQ(host.Take(20)[0], code) << "every reply is 20 bytes long";
    EXPECT_TRUE(phone.Violations().empty());
}

TEST_F(PhoneData, MemorySizeRpmbAutoCloseAndReset) {
    FlashLoaderSettings settings;
    settings.reportedMemorySize = uint64_t{1} << 32;
    settings.rpmbWord = 0x5A;
    phone.SetSettings(settings);
    host.Send(Message(kMemSizeUpload, 3, {12, 0}));
    test::Reply size = host.Next();
    EXPECT_EQ(size.code, kFinished);
    // The reported 1 << 32 splits into a low word of 0 and a high word of 1.
    EXPECT_EQ(size.w2, 0u);
    EXPECT_EQ(size.w3, 1u);
    host.Send(Ack(kFinishedAck));

    host.Send(Command(kRpmbKey));
    test::Reply rpmb = host.Next();
    EXPECT_EQ(rpmb.code, kFinished);
    EXPECT_EQ(rpmb.w1, 0x5Au);
    FlashLoaderFaults faults;
    faults.refusal = kFailed;
    phone.SetFaults(faults);
    host.Send(Command(kRpmbKey));
    EXPECT_EQ(host.Next().code, kFailed);

    host.Send(Command(kAutoClose));
    // Auto-close gets no reply and is only counted.
    EXPECT_EQ(host.Pending(), 0u);
    EXPECT_EQ(phone.AutoCloses(), 1u);
    // The refused RPMB request counts as well.
    EXPECT_EQ(phone.RpmbKeyRequests(), 2u);

    host.Send(Message(kResetReq, 0, {0, 0}));
    // A reset sends nothing back, and the phone counts as having left.
    EXPECT_EQ(host.Pending(), 0u);
    EXPECT_TRUE(phone.HasLeft());
    EXPECT_TRUE(phone.Violations().empty());
    host.Send(Command(kAutoClose));
    EXPECT_EQ(phone.Violations().size(), 1u) << "nothing may follow a reset";
}

} // namespace
} // namespace vrdn::phonesim

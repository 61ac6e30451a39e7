// The phone's device records, the RPMB key, the memory size and the closing
// commands. Record bytes are secrets: no log line may show them.

#include <sys/stat.h>

#include "FlashLoaderFixture.h"
#include "phonesim/FlashLoaderCodes.h"
#include "vrdn/testing/StderrCapture.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::DeviceRecord;
using vrdn::phonesim::FlashLoaderFaults;
using vrdn::phonesim::FlashLoaderSettings;
namespace fl = vrdn::phonesim::flashloader;

// Two IMEIs, a key box, ckdata and device info with recognisable bytes.
const std::string kImeis = "356938035643809490154203237518";

// IMEI records take a prefix of kImeis; every other record gets letters 'A' + (at * 5) % 26,
// giving A, F, K, P, U, Z, E and so on.
std::string RecordBytes(DeviceRecord record, size_t size) {
    if (record == DeviceRecord::Imei)
        return kImeis.substr(0, size);
    std::string bytes = Pattern(size, 0x41);
    for (size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<char>('A' + (at * 5) % 26); // printable, so a leak would read plainly
    return bytes;
}

// Only the permission bits; if stat fails, the zeroed info makes this 0.
mode_t ModeOf(const std::string &path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The four function pointers wrap one record's file and buffer calls, so a single test body covers
// each record.
struct RecordCase {
    const char *name;
    DeviceRecord record;
    size_t length;
    int (*downloadFile)(LoaderBase &, const char *);
    int (*uploadFile)(LoaderBase &, const char *);
    int (*downloadBuffer)(LoaderBase &, const unsigned char *);
    int (*uploadBuffer)(LoaderBase &, unsigned char *);
    const char *okText;
};

inline void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

class DeviceRecords : public KestrantTest, public ::testing::WithParamInterface<RecordCase> {
protected:
    // Two checks on each line: the record's first 8 bytes must not appear, and no line may be the
    // Kestrant prefix followed by "0x" and only lowercase hex digits.
    void ExpectNoRecordBytesLogged(const std::string &bytes) {
        const std::string prefix = Kestrant("0x");
        for (const auto &line : log_.Lines()) {
            EXPECT_EQ(line.text.find(bytes.substr(0, 8)), std::string::npos) << line.text;
            // The per-byte "0x%x" lines of a record must not come back.
            const bool byteLine =
                line.text.rfind(prefix, 0) == 0 && line.text.size() > prefix.size() &&
                line.text.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
            EXPECT_FALSE(byteLine) << line.text;
        }
    }
};

// Runs a download and an upload in file form and in buffer form, checking what the phone stores,
// what comes back and that no record bytes reach the log.
TEST_P(DeviceRecords, FileAndBufferFormsBothWays) {
    const RecordCase &c = GetParam();
    const std::string bytes = RecordBytes(c.record, c.length);
    // Download from a file, then upload into a file that already exists.
    EXPECT_EQ(c.downloadFile(*loader_, File("record.bin", bytes).c_str()), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(c.record), AsVector(bytes));
    const std::string out = File("upload.bin", "older content");
    ::chmod(out.c_str(), 0644);
    // The upload replaces the old content instead of appending, and the file ends with mode 0600
    // though it was 0644 before.
    EXPECT_EQ(c.uploadFile(*loader_, out.c_str()), 0);
    Settle();
    std::string expected = bytes;
    // DevInfo comes back padded with zeros to 4096 bytes; the other records come back at their own
    // length.
    expected.resize(c.record == DeviceRecord::DevInfo ? 4096 : c.length, '\0');
    EXPECT_EQ(Read(out), expected);
    EXPECT_EQ(ModeOf(out), 0600u);
    EXPECT_TRUE(log_.Has(1, Kestrant(c.okText)));

    // The buffer forms: the upload puts a zero byte behind the data.
    phone_->SetDeviceData(c.record, {});
    std::string source = RecordBytes(c.record, c.record == DeviceRecord::DevInfo ? 4096 : c.length);
    EXPECT_EQ(c.downloadBuffer(*loader_, reinterpret_cast<const unsigned char *>(source.data())), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(c.record), AsVector(source));
    // The buffer is filled with 0xEE first, so the zero byte written behind the data can be seen.
    std::vector<unsigned char> buffer(source.size() + 1, 0xEE);
    EXPECT_EQ(c.uploadBuffer(*loader_, buffer.data()), 0);
    Settle();
    EXPECT_EQ(std::string(buffer.begin(), buffer.end() - 1), source);
    EXPECT_EQ(buffer.back(), 0);
    // A null buffer returns 8 in both directions.
    EXPECT_EQ(c.downloadBuffer(*loader_, nullptr), 8);
    EXPECT_EQ(c.uploadBuffer(*loader_, nullptr), 8);

    EXPECT_TRUE(log_.Has(1, Kestrant("Get devinfo from the phone:")));
    ExpectNoRecordBytesLogged(source);
    ExpectClean();
}

// Builds a RecordCase whose lambdas call the named members; the buffer forms pass 0 as the second
// argument.
#define RECORD_CASE(name, record, length, Download, Upload, text)                                            \
    RecordCase {                                                                                             \
        name, record, length, [](LoaderBase &l, const char *p) { return l.Download(p); },                    \
            [](LoaderBase &l, const char *p) { return l.Upload(p); },                                        \
            [](LoaderBase &l, const unsigned char *b) { return l.Download(b, 0); },                          \
            [](LoaderBase &l, unsigned char *b) { return l.Upload(b, 0); }, text                             \
    }

// Three records of 16, 2400 and 1000 bytes, each with the text the upload logs when it succeeds.
INSTANTIATE_TEST_SUITE_P(
    Records, DeviceRecords,
    ::testing::Values(RECORD_CASE("KeyBox", DeviceRecord::KeyBox, 16, USBDownloadKeyBox, USBUploadKeyBox,
                                  "Updater: -USBUploadKeyBox OK."),
                      RECORD_CASE("Ckdata", DeviceRecord::Ckdata, 2400, USBDownloadCkdata, USBUploadCkdata,
                                  "Updater: -USBUploadckdata OK."),
                      RECORD_CASE("DevInfo", DeviceRecord::DevInfo, 1000, USBDownloadDevInfo,
                                  USBUploadDevInfo, "Updater: -USBUploadDevinfo OK.")),
    [](const auto &info) { return info.param.name; });

class DeviceDataTest : public KestrantTest {};

// true sends both IMEIs (30 bytes); false sends one, so only the phone's first 15 bytes change and
// the second IMEI stays.
TEST_F(DeviceDataTest, ImeisOneAndTwo) {
    const std::string file = File("imei.bin", kImeis);
    EXPECT_EQ(loader_->USBDownloadIMEIData(true, file.c_str()), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(DeviceRecord::Imei), AsVector(kImeis));
    EXPECT_EQ(loader_->USBDownloadIMEIData(false, File("other.bin", "111111111111111" + kImeis).c_str()), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(DeviceRecord::Imei), AsVector("111111111111111" + kImeis.substr(15)))
        << "one IMEI: only the first 15 bytes";

    unsigned char buffer[31];
    EXPECT_EQ(loader_->USBUploadIMEIData(buffer, true), 0);
    Settle();
    EXPECT_EQ(std::string(buffer, buffer + 30), "111111111111111" + kImeis.substr(15));
    // Uploading one IMEI writes a zero byte at index 15, right after the 15 digits.
    EXPECT_EQ(loader_->USBUploadIMEIData(buffer, false), 0);
    Settle();
    EXPECT_EQ(buffer[15], 0);
    EXPECT_EQ(loader_->USBDownloadIMEIData(reinterpret_cast<const unsigned char *>(kImeis.data()), false), 0);
    const std::string out = PathOf("imei.out");
    EXPECT_EQ(loader_->USBUploadIMEIData(true, out.c_str()), 0);
    Settle();
    EXPECT_EQ(Read(out), kImeis.substr(0, 15) + kImeis.substr(15));
    EXPECT_EQ(ModeOf(out), 0600u);
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: -USBUploadIMEIData OK.")));
    // Neither the first IMEI's opening digits nor the test's own "1111111" may appear in any log
    // line.
    for (const auto &line : log_.Lines()) {
        EXPECT_EQ(line.text.find("35693803"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("1111111"), std::string::npos) << line.text;
    }
    ExpectClean();
}

// Sixteen 0xFF bytes add up to 4080 = 0xFF0, so the frame's second parameter is the low byte 0xF0,
// after the length 16.
TEST_F(DeviceDataTest, TheDownloadCarriesTheEightBitSum) {
    const std::string box(16, '\xFF');
    EXPECT_EQ(loader_->USBDownloadKeyBox(reinterpret_cast<const unsigned char *>(box.data()), 0), 0);
    const auto frames = phone_->Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].id, 0x44);
    EXPECT_EQ(frames[0].flags, 3);
    EXPECT_EQ(frames[0].params, (std::vector<uint32_t>{16, 0xF0}));
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: get checksum = 0xf0.")));
}

// Each bad file is refused before anything is sent, so the phone sees no frame; wrong sizes give 4
// and name the size in hex, "abc" as 0x3 and a 15-byte IMEI file as 0xf.
TEST_F(DeviceDataTest, FileChecks) {
    struct Case {
        const char *name;
        std::function<int()> call;
        int result;
        const char *text;
    };
    const std::string shortImei = File("short.imei", kImeis.substr(0, 15));
    const std::string emptyInfo = File("empty.info", "");
    const std::string bigInfo = File("big.info", RecordBytes(DeviceRecord::Ckdata, 5000));
    const std::string shortCk = File("short.ck", "abc");
    const std::string missing = PathOf("missing.bin");
    std::filesystem::create_directories(PathOf("folder"));
    const Case cases[] = {
        {"short IMEI file", [&] { return loader_->USBDownloadIMEIData(true, shortImei.c_str()); }, 4,
         "wrong IMEI in the file. (0xf)."},
        {"empty devinfo", [&] { return loader_->USBDownloadDevInfo(emptyInfo.c_str()); }, 4,
         "No devinfo data in the file. (0x0)."},
        {"short key box", [&] { return loader_->USBDownloadKeyBox(shortCk.c_str()); }, 4,
         "wrong OEM_key data in the file. (0x3)."},
        {"short ckdata", [&] { return loader_->USBDownloadCkdata(shortCk.c_str()); }, 4,
         "wrong ckdata in the file. (0x3)."},
        {"missing file", [&] { return loader_->USBDownloadCkdata(missing.c_str()); }, 6, nullptr},
        {"null path", [&] { return loader_->USBDownloadKeyBox(static_cast<const char *>(nullptr)); }, 4,
         "Invalid parameter."},
        {"upload into a folder", [&] { return loader_->USBUploadDevInfo(PathOf("folder").c_str()); }, 5,
         nullptr},
    };
    for (const Case &c : cases) {
        log_.Clear();
        EXPECT_EQ(c.call(), c.result) << c.name;
        if (c.text) {
            EXPECT_TRUE(log_.Has(4, Kestrant(c.text))) << c.name << "\n" << log_.Dump();
        }
    }
    EXPECT_TRUE(phone_->Frames().empty());
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to open file " + PathOf("folder") + " for write.")));

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(loader_->USBUploadCkdata(static_cast<const char *>(nullptr)), 4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error, Invalid parameter.");

    // A one-byte devinfo file is taken, its frame carrying length 1 and sum 0x80, and a 5000-byte
    // file is cut to its first 4096 bytes.
    EXPECT_EQ(loader_->USBDownloadDevInfo(File("one.info", "\x80").c_str()), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(DeviceRecord::DevInfo), std::vector<uint8_t>{0x80});
    EXPECT_EQ(phone_->Frames().front().params, (std::vector<uint32_t>{1, 0x80}));
    EXPECT_EQ(loader_->USBDownloadDevInfo(bigInfo.c_str()), 0);
    Settle();
    EXPECT_EQ(phone_->DeviceData(DeviceRecord::DevInfo),
              AsVector(RecordBytes(DeviceRecord::Ckdata, 5000).substr(0, 4096)));
    ExpectClean();
}

// A refused download gives 4, and a refused upload gives 4 and leaves the output file empty; two
// unexpected replies are skipped, but a third gives 3.
TEST_F(DeviceDataTest, RefusalsAndUnexpectedReplies) {
    FlashLoaderFaults faults;
    faults.refusal = fl::kFailed;
    phone_->SetFaults(faults);
    const std::string box(16, 'k');
    EXPECT_EQ(loader_->USBDownloadKeyBox(reinterpret_cast<const unsigned char *>(box.data()), 0), 4);
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: Received FP_Failed.")));
    Settle();

    phone_->SetFaults(faults);
    const std::string out = File("box.out", "");
    EXPECT_EQ(loader_->USBUploadKeyBox(out.c_str()), 4);
    EXPECT_TRUE(log_.Has(4, Kestrant("Failed to read devinfo.")));
    EXPECT_EQ(Read(out), "") << "a failed upload leaves the file empty";
    Settle();

    faults = {};
    faults.noise[0] = {0x77, 0x26};
    phone_->SetFaults(faults);
    unsigned char buffer[17];
    EXPECT_EQ(loader_->USBUploadKeyBox(buffer, 0), 0) << "two unexpected replies, then the data";
    EXPECT_TRUE(log_.Has(4, Kestrant("Invalid ACK message received.")));
    Settle();

    faults = {};
    faults.noise[0] = {0x77};
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBDownloadKeyBox(reinterpret_cast<const unsigned char *>(box.data()), 0), 0);
    Settle();
    ExpectClean();

    // Last: the phone's real reply stays unread behind the three.
    faults = {};
    faults.noise[0] = {0x77, 0x26, 0x2C};
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBUploadKeyBox(buffer, 0), 3) << "three unexpected replies";
}

// silentAfterReplies of 0 means no reply at all, and the download returns 3.
TEST_F(DeviceDataTest, SilentPhone) {
    FlashLoaderFaults faults;
    faults.silentAfterReplies = 0u;
    phone_->SetFaults(faults);
    const std::string box(16, 'k');
    EXPECT_EQ(loader_->USBDownloadKeyBox(reinterpret_cast<const unsigned char *>(box.data()), 0), 3);
    EXPECT_TRUE(log_.Has(4, Kestrant("Read com port failed.")));
}

// Success returns 0; a refusal and an unknown reply both return 12544; the phone sees all three
// requests.
TEST_F(DeviceDataTest, RpmbKey) {
    FlashLoaderSettings settings;
    settings.rpmbWord = 0xAB;
    phone_->SetSettings(settings);
    EXPECT_EQ(loader_->USBDownloadRpmbKey(), 0);
    EXPECT_TRUE(log_.Has(2, Kestrant("Updater: Received FP_Finished data[0]:ab.")));
    FlashLoaderFaults faults;
    faults.refusal = fl::kFailed;
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBDownloadRpmbKey(), 12544);
    EXPECT_TRUE(log_.Has(2, Kestrant("Updater: Received FP_Failed data[0]:ab.")));
    faults.refusal = 0x77;
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBDownloadRpmbKey(), 12544);
    EXPECT_TRUE(log_.Has(4, Kestrant("Invalid ACK message received.")));
    EXPECT_EQ(phone_->RpmbKeyRequests(), 3u);
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: -USBDownloadRpmbKey.")));
    ExpectClean();
}

// A reported size of 1 << 32 comes back whole in the 64-bit out value; a refusal gives 4, three
// stray replies give 3 and a null pointer gives 8.
TEST_F(DeviceDataTest, MemorySize) {
    FlashLoaderSettings settings;
    settings.reportedMemorySize = uint64_t{1} << 32;
    phone_->SetSettings(settings);
    uint64_t size = 0;
    EXPECT_EQ(loader_->USBUploadMemSize(&size), 0);
    EXPECT_EQ(size, uint64_t{1} << 32);
    EXPECT_TRUE(log_.Has(2, Kestrant("0xc")));
    EXPECT_TRUE(log_.Has(2, Kestrant("0x0")));
    EXPECT_TRUE(log_.Has(2, Kestrant("0x1")));
    Settle();

    FlashLoaderFaults faults;
    faults.refusal = fl::kFailed;
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBUploadMemSize(&size), 4);
    Settle();
    faults = {};
    faults.noise[0] = {1, 2, 3};
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->USBUploadMemSize(&size), 3);
    EXPECT_EQ(loader_->USBUploadMemSize(nullptr), 8);
}

// USBDirCmd only warns and returns 0, sending nothing; auto close and reset send one frame each,
// and after the reset the port is closed.
TEST_F(DeviceDataTest, AutoCloseResetAndDirectCommands) {
    EXPECT_EQ(loader_->USBDirCmd("anything"), 0);
    EXPECT_TRUE(log_.Has(3, Kestrant("Warning: USBDirCmd() Don't supported by loader.")));
    EXPECT_EQ(loader_->USBTargetAutoClose(), 0);
    EXPECT_EQ(loader_->USBTargetReset(), 0);
    EXPECT_TRUE(log_.Has(1, Kestrant("Updater: FP_StartReqReset sent.")));
    EXPECT_FALSE(loader_->PortObject()->IsOpen());
    EXPECT_TRUE(phone_->WaitForFrames(2, 2s));
    EXPECT_EQ(phone_->AutoCloses(), 1u);
    EXPECT_EQ(phone_->Resets(), 1u);
    EXPECT_TRUE(phone_->HasLeft());
    EXPECT_EQ(phone_->Frames().size(), 2u) << "the text command is not sent";
    ExpectClean();
}

} // namespace
} // namespace kestrant_test

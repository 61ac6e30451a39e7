// The fastboot loader against the fastboot phone on a pty-backed COM port
// (and on the fake USB bus for the cases that need a failing write or
// gigabytes).

#include "FlashLoaderFixture.h"
#include "phonesim/FastbootPhone.h"

namespace kestrant_test {
namespace {

using vrdn::phonesim::FastbootFaults;
using vrdn::phonesim::FastbootForm;
using vrdn::phonesim::FastbootPhone;

// Pairs the fastboot phone simulator with the loader that LoaderManager returns in fastboot mode.
// Tests read the phone's record of commands, partitions, flashes and violations through phone_.
class FastbootTest : public LoaderTestBase {
protected:
    // The default Pty transport keeps ComSetting. The Usb transport replaces it with the setting
    // that OnUsb returns, which is the path the write-failure and gigabyte cases use.
    explicit FastbootTest(Transport transport = Transport::Pty) {
        phone_ = std::make_shared<FastbootPhone>();
        Port::PortSetting setting = ComSetting();
        if (transport == Transport::Pty)
            OnPty(phone_);
        else
            setting = OnUsb(phone_);
        // dynamic_cast gives null when the manager hands back another loader type. The guard below
        // keeps the constructor from calling through a null loader_.
        loader_ =
            dynamic_cast<FlashFastboot *>(LoaderManager::GetVrdnKestrant(setting, &log_, kFastbootMode));
        EXPECT_NE(loader_, nullptr);
        if (loader_) {
            EXPECT_EQ(loader_->GetPort(), 0);
            loader_->RegisterUpdateProgressEventHandler(RecordProgress);
        }
        // Clearing here means each test sees only the log lines from its own calls, not those from
        // setup.
        log_.Clear();
    }

    // Fails the test when the phone has not handled a command within two seconds.
    void Settle() { EXPECT_TRUE(phone_->WaitForCommand(2s)); }
    // Each violation the phone recorded becomes its own non-fatal failure, so one run lists them
    // all.
    void ExpectClean() {
        for (const std::string &text : phone_->Violations()) {
            ADD_FAILURE() << text;
        }
    }
    // An absent partition and an empty one both give an empty vector; HasPartition tells the two
    // apart.
    std::vector<uint8_t> Partition(const std::string &name) const {
        const auto partitions = phone_->Partitions();
        auto found = partitions.find(name);
        return found == partitions.end() ? std::vector<uint8_t>{} : found->second;
    }
    bool HasPartition(const std::string &name) const { return phone_->Partitions().count(name) != 0; }

    std::shared_ptr<FastbootPhone> phone_;
    FlashFastboot *loader_ = nullptr;
};

TEST_F(FastbootTest, FlashesFilesOfAnySize) {
    // An empty file still goes out as a size-zero download followed by flash, with no progress
    // call.
    EXPECT_EQ(loader_->Flash(MakeDescriptor("empty", "0", "0", File("empty.img", "")), 12, 0), 0);
    Settle();
    EXPECT_TRUE(HasPartition("empty"));
    EXPECT_TRUE(Partition("empty").empty());
    EXPECT_TRUE(ProgressCalls().empty());

    const std::string image = Pattern(0x84001, 3);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("system", "0", "0", File("system.img", image)), 9, 5), 0);
    Settle();
    EXPECT_EQ(Partition("system"), AsVector(image));
    // 0x84001 bytes is 540673. Progress reports a first piece of 540672 (0x84000) bytes, then the
    // last byte. The download command states the size as eight lowercase hex digits.
    EXPECT_EQ(ProgressCalls(), (std::vector<unsigned>{540672, 1}));
    EXPECT_EQ(phone_->Commands(), (std::vector<std::string>{"download:00000000", "flash:empty",
                                                            "download:00084001", "flash:system"}));

    // A ckdata file after an image is read from its beginning.
    const std::string ckdata = Pattern(2400, 9);
    EXPECT_EQ(loader_->USBDownloadCkdata(File("ck.bin", ckdata).c_str()), 0);
    Settle();
    EXPECT_EQ(Partition("ckdata"), AsVector(ckdata));
    ExpectClean();
}

// With the phone's default form set to Buffer, the buffer overloads of FlashBuffer and
// USBDownloadCkdata succeed. The file-based Flash under the same form gives 4, as
// WrongFinalReplyFormLeavesStrayBytes expects.
TEST_F(FastbootTest, BufferFormsWantTheLongFinalReply) {
    phone_->SetDefaultForm(FastbootForm::Buffer);
    std::string data = Pattern(1234, 1);
    EXPECT_EQ(loader_->FlashBuffer(reinterpret_cast<unsigned char *>(data.data()),
                                   MakeDescriptor("misc", "0", "0", ""), data.size(), 0),
              0);
    Settle();
    EXPECT_EQ(Partition("misc"), AsVector(data));
    const std::string ckdata = Pattern(2400, 2);
    EXPECT_EQ(loader_->USBDownloadCkdata(reinterpret_cast<const unsigned char *>(ckdata.data()), 0), 0);
    Settle();
    EXPECT_EQ(Partition("ckdata"), AsVector(ckdata));
    ExpectClean();
}

TEST_F(FastbootTest, Imeis) {
    // The thirty digits are taken as two fifteen-digit values: the first fifteen go to imei1, the
    // rest to imei2.
    const std::string imeis = "356938035643809490154203237518";
    phone_->SetDefaultForm(FastbootForm::Buffer);
    EXPECT_EQ(loader_->USBDownloadIMEIData(reinterpret_cast<const unsigned char *>(imeis.data()), true), 0);
    Settle();
    EXPECT_EQ(Partition("imei1"), AsVector(imeis.substr(0, 15)));
    EXPECT_EQ(Partition("imei2"), AsVector(imeis.substr(15)));

    // With false, only the first fifteen digits of the file are flashed, to imei1, and everything
    // after them is ignored.
    EXPECT_EQ(loader_->USBDownloadIMEIData(false, File("one.imei", "111111111111111" + imeis).c_str()), 0);
    Settle();
    EXPECT_EQ(Partition("imei1"), AsVector("111111111111111"));
    EXPECT_EQ(loader_->USBDownloadIMEIData(true, File("two.imei", imeis).c_str()), 0);
    Settle();
    EXPECT_EQ(Partition("imei1"), AsVector(imeis.substr(0, 15)));
    // Two flashes from the buffer call, one from the false call and two from the true call make
    // five.
    EXPECT_EQ(phone_->Flashes().size(), 5u);

    const std::string twenty = File("twenty.imei", imeis.substr(0, 20));
    // Twenty digits are too few for two values, so the two-value form refuses the file with 4 and
    // logs its length, 0x14, which is 20. With false, the same file succeeds because only fifteen
    // digits are needed.
    EXPECT_EQ(loader_->USBDownloadIMEIData(true, twenty.c_str()), 4);
    EXPECT_TRUE(log_.Has(4, FastBoot("USBDownloadIMEIData:wrong IMEI in the file. (0x14).")));
    EXPECT_EQ(loader_->USBDownloadIMEIData(false, twenty.c_str()), 0);
    // A null path gives 4, while a path that cannot be opened gives 5, and each logs its own
    // message.
    EXPECT_EQ(loader_->USBDownloadIMEIData(true, static_cast<const char *>(nullptr)), 4);
    EXPECT_TRUE(log_.Has(4, FastBoot("USBDownloadIMEIData:Invalid parameter.")));
    EXPECT_EQ(loader_->USBDownloadIMEIData(true, PathOf("none").c_str()), 5);
    EXPECT_TRUE(
        log_.Has(4, FastBoot("USBDownloadIMEIData:Failed to open file " + PathOf("none") + " for read.")));
    // No log line may contain the leading digits of the values, so the digits never reach the log.
    for (const auto &line : log_.Lines()) {
        EXPECT_EQ(line.text.find("3569380"), std::string::npos) << line.text;
    }
    ExpectClean();
}

TEST_F(FastbootTest, CommandsAndTheRpmbKey) {
    // The RPMB key goes out as a flash command alone, with no download before it.
    EXPECT_EQ(loader_->USBDownloadRpmbKey(), 0);
    Settle();
    ASSERT_EQ(phone_->Flashes().size(), 1u);
    EXPECT_EQ(phone_->Flashes()[0].name, "rpmb_key");
    EXPECT_FALSE(phone_->Flashes()[0].withData);
    // CleanWholeFlash sends "oem wipe", which the phone counts as one wipe. USBDirCmd sends its
    // text unchanged as the command.
    EXPECT_EQ(loader_->CleanWholeFlash(), 0);
    EXPECT_EQ(loader_->USBDirCmd("oem unlock"), 0);
    Settle();
    EXPECT_EQ(phone_->Wipes(), 1u);
    // After reboot the phone is expected to have left the port.
    EXPECT_EQ(loader_->USBTargetReset(), 0);
    EXPECT_TRUE(phone_->WaitForCommand(2s));
    EXPECT_TRUE(phone_->HasLeft());
    EXPECT_EQ(phone_->Commands(),
              (std::vector<std::string>{"flash:rpmb_key", "oem wipe", "oem unlock", "reboot"}));
    ExpectClean();
}

TEST_F(FastbootTest, SlotsFastbootDoesNotOffer) {
    unsigned char buffer[4096] = {};
    const Descriptor descriptor = MakeDescriptor("part", "0", "0x10", File("x", "x"), PathOf("y"));
    // Each entry point must return 0 and log the not-supported warning. The log is cleared before
    // each call, so every call has to write its own warning.
    const std::function<int()> calls[] = {
        [&] { return loader_->CleanFlash(descriptor); },
        [&] { return loader_->CaptureDescriptor(buffer, descriptor, 16); },
        [&] { return loader_->Capture(descriptor, 16, 0); },
        [&] { return loader_->USBUploadIMEIData(buffer, true); },
        [&] { return loader_->USBUploadIMEIData(true, PathOf("y").c_str()); },
        [&] { return loader_->USBDownloadKeyBox(buffer, 0); },
        [&] { return loader_->USBDownloadKeyBox(PathOf("x").c_str()); },
        [&] { return loader_->USBUploadKeyBox(buffer, 0); },
        [&] { return loader_->USBUploadKeyBox(PathOf("y").c_str()); },
        [&] { return loader_->USBUploadCkdata(buffer, 0); },
        [&] { return loader_->USBUploadCkdata(PathOf("y").c_str()); },
        [&] { return loader_->USBDownloadDevInfo(buffer, 0); },
        [&] { return loader_->USBDownloadDevInfo(PathOf("x").c_str()); },
        [&] { return loader_->USBUploadDevInfo(buffer, 0); },
        [&] { return loader_->USBUploadDevInfo(PathOf("y").c_str()); },
    };
    for (const auto &call : calls) {
        log_.Clear();
        EXPECT_EQ(call(), 0);
        EXPECT_TRUE(log_.Has(2, FastBoot("DO NOT supported by fastboot protocol")));
    }
    EXPECT_EQ(loader_->USBTargetAutoClose(), 0);
    EXPECT_TRUE(log_.Has(2, FastBoot("Warning:USBTargetAutoClose() DO NOT supported by fastboot protocol")));
    // The upload calls must not create their output file, and none of the calls may send a
    // command.
    EXPECT_FALSE(std::filesystem::exists(PathOf("y")));
    EXPECT_TRUE(phone_->Commands().empty());
}

// One flash scenario. arm sets faults on a fresh FastbootFaults, result is the expected return of
// Flash, and text is a log fragment to look for, skipped when null.
struct FastbootResult {
    const char *name;
    std::function<void(FastbootFaults &)> arm;
    int result;
    std::vector<std::string> commands; // what the phone saw
    const char *text;
};

inline void PrintTo(const FastbootResult &c, std::ostream *os) { *os << c.name; }

class FastbootResults : public FastbootTest, public ::testing::WithParamInterface<FastbootResult> {};

TEST_P(FastbootResults, ResultAndCommands) {
    FastbootFaults faults;
    GetParam().arm(faults);
    phone_->SetFaults(faults);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", File("boot.img", "0123456789")), 12, 0),
              GetParam().result);
    Settle();
    EXPECT_EQ(phone_->Commands(), GetParam().commands);
    if (GetParam().text) {
        EXPECT_TRUE(log_.Contains(GetParam().text)) << log_.Dump();
    }
}

// The data reply must echo the 10-byte size exactly as 0000000a: upper case or another size both
// give 4 with no flash command sent. FAIL to flash gives 4 after it. A phone silent from the
// start, or after two replies, gives 3.
INSTANTIATE_TEST_SUITE_P(Flash, FastbootResults,
                         ::testing::Values(
                             FastbootResult{
                                 "Flashed", [](auto &) {}, 0, {"download:0000000a", "flash:boot"}, nullptr},
                             FastbootResult{"UpperCaseData",
                                            [](auto &f) { f.dataReply = "DATA0000000A"; },
                                            4,
                                            {"download:0000000a"},
                                            "Flash:DownloadCmd error"},
                             FastbootResult{"OtherSize",
                                            [](auto &f) { f.dataReply = "DATA0000000b"; },
                                            4,
                                            {"download:0000000a"},
                                            "Flash:DownloadCmd error"},
                             FastbootResult{"FlashRefused",
                                            [](auto &f) { f.flashReply = "FAIL"; },
                                            4,
                                            {"download:0000000a", "flash:boot"},
                                            "Flash:FlashCmd error"},
                             FastbootResult{"Silence",
                                            [](auto &f) { f.silentAfterReplies = 0u; },
                                            3,
                                            {"download:0000000a"},
                                            "DownloadCmd:Failed to ReadBuffer."},
                             FastbootResult{"SilentFlash",
                                            [](auto &f) { f.silentAfterReplies = 2u; },
                                            3,
                                            {"download:0000000a", "flash:boot"},
                                            "DownloadCmd:Failed to ReadBuffer."}),
                         [](const auto &info) { return info.param.name; });

// Failures found before anything is sent return at once; a missing file gives 5 and logs which
// path failed.
TEST_F(FastbootTest, FileAndNameFailuresSendNothing) {
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", PathOf("none.img")), 12, 0), 5);
    EXPECT_TRUE(
        log_.Has(4, FastBoot("DownloadCmd:Failed to open file " + PathOf("none.img") + " for read.")));
    EXPECT_TRUE(log_.Has(2, FastBoot("Flash:DownloadCmd error")));

    const std::string path = PathOf("huge.img");
    { std::ofstream out(path, std::ios::binary); }
    // A file of 2^32 + 1 bytes, one more than eight hex digits can state, is refused with 4, and
    // as checked below no command is sent.
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 1);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("huge", "0", "0", path), 12, 0), 4);

    // A null buffer with format 0 gives 4.
    EXPECT_EQ(loader_->FlashBuffer(nullptr, MakeDescriptor("x", "0", "0", ""), 10, 0), 4)
        << "nothing is flashed after the refused download";
    EXPECT_TRUE(phone_->Commands().empty());
    // A null command text gives 4 and also sends nothing.
    EXPECT_EQ(loader_->USBDirCmd(nullptr), 4);
    EXPECT_TRUE(phone_->Commands().empty());
}

TEST_F(FastbootTest, WrongFinalReplyFormLeavesStrayBytes) {
    // The phone cannot tell the forms apart: a wrong guess leaves eight bytes
    // for the next reply.
    phone_->SetDefaultForm(FastbootForm::Buffer);
    EXPECT_EQ(loader_->Flash(MakeDescriptor("boot", "0", "0", File("boot.img", "0123456789")), 12, 0), 4);
    Settle();
}

// Same fixture, but on the fake USB bus, where FailNextWrite can make the next write fail.
class FastbootUsbTest : public FastbootTest {
protected:
    FastbootUsbTest() : FastbootTest(Transport::Usb) {}
};

// Each failed write gives 2 and names the failing step in the log. CleanWholeFlash reports a
// USBDirCmd error because its wipe goes out through USBDirCmd.
TEST_F(FastbootUsbTest, FailedWritesGiveTwo) {
    FailNextWrite();
    EXPECT_EQ(loader_->USBDirCmd("oem wipe"), 2);
    EXPECT_TRUE(log_.Has(4, FastBoot("USBDirCmd:Failed to WriteBuffer.")));
    FailNextWrite();
    EXPECT_EQ(loader_->USBDownloadRpmbKey(), 2);
    EXPECT_TRUE(log_.Has(4, FastBoot("DownloadCmd:Failed to WriteBuffer.")));
    FailNextWrite();
    EXPECT_EQ(loader_->CleanWholeFlash(), 2);
    EXPECT_TRUE(log_.Has(4, FastBoot("Clean:USBDirCmd error")));
}

TEST_F(FastbootTest, FilesOfTwoToFourGiBAnnounceTheirWholeSize) {
    // The phone refuses the data, so nothing of the gigabytes travels: the
    // command shows the size was taken in full.
    const std::string path = PathOf("big.img");
    { std::ofstream out(path, std::ios::binary); }
    // 2^31 + 1 and 0xFFFFFFFF are sizes beyond the signed 32-bit range that still fit eight hex
    // digits, and each must appear unchanged in the download command. Faults are set again before
    // each Flash.
    for (const uint64_t size : {(uint64_t{1} << 31) + 1, uint64_t{0xFFFFFFFF}}) {
        std::filesystem::resize_file(path, size);
        FastbootFaults faults;
        faults.dataReply = "FAILtoolarge";
        phone_->SetFaults(faults);
        EXPECT_EQ(loader_->Flash(MakeDescriptor("userdata", "0", "0", path), 12, 0), 4);
        Settle();
    }
    EXPECT_EQ(phone_->Commands(), (std::vector<std::string>{"download:80000001", "download:ffffffff"}));
    ExpectClean();
}

} // namespace
} // namespace kestrant_test

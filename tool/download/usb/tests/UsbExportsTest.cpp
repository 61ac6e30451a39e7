// The three exports of the USB code set, loaded from libsorvind.so by path
// as an outside host loads them, against the simulated phone.

#include <dlfcn.h>

#include "UsbFixture.h"

namespace sorvind_test {
namespace {

using DownloadFn = int (*)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb);
using DownloadExFn = int (*)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb, uint8_t);
using CaptureFn = int (*)(const char *, ComPortRecord *, uint32_t, uint32_t, TOOL_ProgressCb);

class UsbExports : public UsbTest {
protected:
    void SetUp() override {
        // The library is loaded by path, with RTLD_LOCAL so its symbols stay out of the global
        // table. It is then resolved by plain C names, as an outside host would do it.
        library_ = dlopen(SORVIND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        *reinterpret_cast<void **>(&download_) = dlsym(library_, "TOOL_USBDownloadImage");
        *reinterpret_cast<void **>(&downloadEx_) = dlsym(library_, "TOOL_USBDownloadImageEx");
        *reinterpret_cast<void **>(&capture_) = dlsym(library_, "TOOL_USBCaptureImage");
        ASSERT_TRUE(download_ && downloadEx_ && capture_);
    }
    void TearDown() override {
        // The base teardown runs first. dlclose runs only when SetUp's dlopen succeeded, since a
        // failed ASSERT there leaves library_ null.
        UsbTest::TearDown();
        if (library_)
            dlclose(library_);
    }

    void *library_ = nullptr;
    DownloadFn download_ = nullptr;
    DownloadExFn downloadEx_ = nullptr;
    CaptureFn capture_ = nullptr;
};

TEST_F(UsbExports, DownloadAndReadBackThroughTheCInterface) {
    StartPhone();
    const Bytes image = Pattern(0x14000, 6);
    const std::string path = WriteFile("image.bin", image);
    ComPortRecord record = Record("COM5", 0x8B);
    // Downloaded through both exports to two addresses, then the first copy is read back into a
    // file and compared byte for byte.
    EXPECT_EQ(downloadEx_(path.c_str(), &record, 0x600000, nullptr, 0), 0);
    ExpectPhoneIdle();
    EXPECT_EQ(download_(path.c_str(), &record, 0x700000, nullptr), 0);
    ExpectPhoneIdle();
    const std::string out = (dir_ / "back.bin").string();
    EXPECT_EQ(capture_(out.c_str(), &record, 0x600000, 0x14000, nullptr), 0);
    EXPECT_EQ(ReadFile(out), image);
    EXPECT_EQ(phone_->ReadMemory(0x700000, image.size()), image);
}

TEST_F(UsbExports, NullPathOrRecordGives200WithoutTraffic) {
    StartPhone();
    const std::string path = WriteFile("image.bin", Pattern(16));
    ComPortRecord record = Record("COM5", 0x8B);
    EXPECT_EQ(download_(nullptr, &record, 0, nullptr), 200);
    EXPECT_EQ(download_(path.c_str(), nullptr, 0, nullptr), 200);
    EXPECT_EQ(downloadEx_(nullptr, &record, 0, nullptr, 1), 200);
    EXPECT_EQ(downloadEx_(path.c_str(), nullptr, 0, nullptr, 1), 200);
    EXPECT_EQ(capture_(nullptr, &record, 0, 16, nullptr), 200);
    EXPECT_EQ(capture_(path.c_str(), nullptr, 0, 16, nullptr), 200);
    // Each null path or record gives 200, and the phone's line has seen no byte.
    EXPECT_TRUE(phones_.back()->Record().Bytes().empty());
}

} // namespace
} // namespace sorvind_test

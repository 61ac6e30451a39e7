// libsorvind.so as an outside host uses it: a C program loads it by path and
// downloads an image to the simulated phone; null arguments are refused at
// the boundary without port traffic.

#include <dlfcn.h>

#include "DownloadTestFixture.h"
#include "phonesim/BootRomV1Phone.h"
#include "vrdn/testing/ProgramRun.h"

namespace {

using sorvind_test::Bytes;

// Takes Phone, WriteFile, Record and comDir_ from the download fixture without adding anything.
class SorvindApiTest : public sorvind_test::DownloadTest {};

// Runs the C probe as a separate process with VRDN_COM_DIR set to this fixture's port folder, so
// the library it loads reaches the phone on port 5. Success needs exit status 0, the printed line,
// the image at 0x00400000, and a line record with no violations.
TEST_F(SorvindApiTest, CProgramLoadsTheLibraryAndDownloadsAnImage) {
    auto phone = std::make_shared<vrdn::phonesim::BootRomV1Phone>();
    auto &line = Phone(5, phone);
    const Bytes image = sorvind_test::Pattern(5000);
    const std::string path = WriteFile("image.bin", image);
    vrdn::testing::RunOptions options;
    options.env = {{"VRDN_COM_DIR", comDir_.string()}};
    const auto run =
        vrdn::testing::RunProgram(SORVIND_DLOPEN_PROBE, {SORVIND_LIBRARY, SORVIND_EXPORTS, path}, options);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("downloaded\n"), std::string::npos) << run.out;
    EXPECT_EQ(phone->Memory()->ImageAt(0x00400000), image);
    EXPECT_TRUE(line.Record().Violations().empty());
}

// Loads the library into the test process and calls each entry with a null argument. Every call
// returns 200 except closing a null record, which gives 0.
TEST_F(SorvindApiTest, NullArgumentsGive200WithoutPortTraffic) {
    auto &line = Phone(5);
    void *library = dlopen(SORVIND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using RecordCall = int (*)(ComPortRecord *);
    using PathCall = int (*)(const char *, ComPortRecord *);
    using ImageCall = int (*)(const char *, ComPortRecord *, uint32_t, TOOL_ProgressCb);
    using CaptureCall = int (*)(const char *, ComPortRecord *, uint32_t, uint32_t, TOOL_ProgressCb);
    using IoCall = int (*)(ComPortRecord *, void *, uint32_t, uint8_t);
    const auto open = reinterpret_cast<RecordCall>(dlsym(library, "TOOL_OpenComPort"));
    const auto close = reinterpret_cast<RecordCall>(dlsym(library, "TOOL_CloseComPort"));
    const auto pcCard = reinterpret_cast<RecordCall>(dlsym(library, "TOOL_SetPcCardToDownloadMode"));
    const auto flashDriver = reinterpret_cast<PathCall>(dlsym(library, "TOOL_DownloadFlashDriver"));
    const auto driver = reinterpret_cast<PathCall>(dlsym(library, "TOOL_DownloadDriver"));
    const auto image = reinterpret_cast<ImageCall>(dlsym(library, "TOOL_DownloadImage"));
    const auto capture = reinterpret_cast<CaptureCall>(dlsym(library, "TOOL_CaptureImage"));
    const auto read = reinterpret_cast<IoCall>(dlsym(library, "TOOL_ReadComPortWithTimeout"));
    ComPortRecord record = Record("COM5");
    // The file exists, so calls given both a path and a null record are refused for the record
    // alone.
    const std::string path = WriteFile("x.bin", std::string("abc"));
    EXPECT_EQ(open(nullptr), 200);
    EXPECT_EQ(close(nullptr), 0);
    EXPECT_EQ(pcCard(nullptr), 200);
    EXPECT_EQ(flashDriver(nullptr, &record), 200);
    EXPECT_EQ(flashDriver(path.c_str(), nullptr), 200);
    EXPECT_EQ(driver(nullptr, &record), 200);
    EXPECT_EQ(image(nullptr, &record, 0, nullptr), 200);
    EXPECT_EQ(image(path.c_str(), nullptr, 0, nullptr), 200);
    EXPECT_EQ(capture(nullptr, &record, 0, 16, nullptr), 200);
    EXPECT_EQ(read(nullptr, nullptr, 1, 1), 200);
    // A real record with a null buffer is still refused.
    EXPECT_EQ(read(&record, nullptr, 1, 1), 200);
    // No byte reached the line, so every refusal came before anything was written to the port.
    EXPECT_EQ(line.BytesReceived(), 0u);
    dlclose(library);
}

} // namespace

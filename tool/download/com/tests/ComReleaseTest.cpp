// Operations that open the port themselves must leave it released after a
// failed open: a speed code without a rate leaves the record open inside
// the open, and the operation has to close it.

#include <functional>
#include <string>

#include "DownloadTestFixture.h"
#include "sorvind/ComPort.h"
#include "sorvind/SerialDownload.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace {

using sorvind_test::DownloadTest;

class ComReleaseTest : public DownloadTest {};

// A named operation that opens the port from a record on its own. dir is a scratch directory for
// output or missing input files.
struct OpeningCase {
    const char *name;
    std::function<int(ComPortRecord *, const std::string &dir)> run;
};

TEST_F(ComReleaseTest, RefusedSpeedCodeLeavesThePortFreeForTheNextOpen) {
    // Every operation must fail the same way on the refused record and must leave it closed.
    const OpeningCase cases[] = {
        {"pc card mode",
         [](ComPortRecord *r, const std::string &) { return sorvind::TOOL_SetPcCardToDownloadMode(r); }},
        {"serial read-back",
         [](ComPortRecord *r, const std::string &d) {
             return sorvind::TOOL_CaptureImage((d + "/out.bin").c_str(), r, 0, 16, nullptr);
         }},
        {"download by type",
         [](ComPortRecord *r, const std::string &d) {
             return sorvind::TOOL_USBDownloadImageEx((d + "/none.img").c_str(), r, 0, nullptr, 0);
         }},
        {"usb read-back",
         [](ComPortRecord *r, const std::string &d) {
             return sorvind::TOOL_USBCaptureImage((d + "/out.bin").c_str(), r, 0, 16, nullptr);
         }},
        {"flash read-back",
         [](ComPortRecord *r, const std::string &d) {
             return sorvind::TOOL_USBFlashCapture((d + "/out.bin").c_str(), r, 0, 16, nullptr, 0);
         }},
        {"loop-back",
         [](ComPortRecord *r, const std::string &d) {
             return sorvind::TOOL_USBLoopbackTest((d + "/none.bin").c_str(), r, 0, nullptr);
         }},
    };
    // Starts a simulated phone on port 5 so that COM5 can be opened.
    Phone(5);
    const std::string dir = dir_.Path().string();
    for (const OpeningCase &c : cases) {
        SCOPED_TRACE(c.name);
        // 0x8C has no rate in the speed table, so the open inside each operation fails after the
        // record is already open.
        ComPortRecord refused = Record("COM5", 0x8C);
        {
            vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
            // Stdout is captured so the operations' messages stay out of the test output. 209 is
            // the result each operation must return.
            EXPECT_EQ(c.run(&refused, dir), 209);
        }
        EXPECT_FALSE(sorvind::IsComPortOpen(&refused));
        ComPortRecord fresh = Record("COM5", 0x8B);
        // A successful open of the same name with 0x8B, which has a rate, shows that the failed
        // operation released the port.
        EXPECT_EQ(sorvind::TOOL_OpenComPort(&fresh), 0);
        sorvind::TOOL_CloseComPort(&fresh);
        // Closing the refused record as well is expected to be harmless, since it must already be
        // closed.
        sorvind::TOOL_CloseComPort(&refused);
    }
}

} // namespace

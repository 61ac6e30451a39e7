#pragma once
// A phone of the USB code set on COM5 of the test's COM folder, a record for
// it, and flash image files built for the tests.

#include <unistd.h>

#include <memory>
#include <string>

#include "DownloadTestFixture.h"
#include "flashimage/testing/FlashImageBuilder.h"
#include "flashimage/testing/Pattern.h"
#include "phonesim/UsbCodePhone.h"
#include "sorvind/ComPort.h"

namespace sorvind_test {

using vrdn::phonesim::UsbCodeBlock;
using vrdn::phonesim::UsbCodeFaults;
using vrdn::phonesim::UsbCodeScenarioFaults;

class UsbTest : public DownloadTest {
protected:
    // The phone, on COM5, with small blocks so that every download has several.
    std::shared_ptr<vrdn::phonesim::UsbCodePhone>
    StartPhone(vrdn::phonesim::UsbCodeSettings settings = Small()) {
        phone_ = std::make_shared<vrdn::phonesim::UsbCodePhone>(settings);
        Phone(5, phone_);
        return phone_;
    }
    static vrdn::phonesim::UsbCodeSettings Small() {
        vrdn::phonesim::UsbCodeSettings settings;
        settings.sectorSize = 0x8000;
        settings.recordTransferSize = 0x30000;
        settings.uploadBlockSize = 0x8000;
        return settings;
    }
    // The exchange is over on the phone's side, its last acknowledgement
    // taken, and the phone found no fault.
    void ExpectPhoneIdle() {
        EXPECT_TRUE(phone_->WaitForRequest(std::chrono::seconds(5)));
        EXPECT_TRUE(phone_->Violations().empty()) << phone_->Violations().front();
    }
    // Before the next exchange: a phone a failure left in the middle of one
    // waits for a new request again.
    void Settle() {
        if (!phone_->WaitForRequest(std::chrono::milliseconds(300)))
            phone_->Abort();
    }
    // Opens the record on COM5 (for the operations that take an open port).
    ComPortRecord &Open() {
        record_ = Record("COM5", 0x8B);
        EXPECT_EQ(sorvind::TOOL_OpenComPort(&record_), 0);
        return record_;
    }
    void TearDown() override { sorvind::TOOL_CloseComPort(&record_); }

    // A WinMobile bin file: count records of recordLength data bytes, the
    // first at imageStart + firstOffset, then the end record.
    std::string WinMobileFile(uint32_t recordLength, uint32_t count, uint32_t imageStart,
                              uint32_t firstOffset) {
        vrdn::flashimage::testing::FlashImageBuilder builder(vrdn::flashimage::FileKind::WinMobile);
        builder.Words(imageStart, count * recordLength);
        for (uint32_t index = 0; index < count; ++index)
            builder.Record(imageStart + firstOffset + index * recordLength, recordLength, index + 1,
                           vrdn::flashimage::testing::PatternBytes(recordLength, index));
        builder.EndRecord(0);
        return WriteFile("winmobile.bin", builder.Bytes());
    }

    std::shared_ptr<vrdn::phonesim::UsbCodePhone> phone_;
    ComPortRecord record_ = Record("COM5", 0x8B);
};

inline std::vector<uint8_t> AsBytes(const std::string &text) { return {text.begin(), text.end()}; }

} // namespace sorvind_test

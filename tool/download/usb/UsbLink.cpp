#include "sorvind/usb/UsbLink.h"

#include <cstdlib>

#include "sorvind/ComPort.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"

namespace sorvind::usb {

namespace {
constexpr uint32_t kPacketParams = 2;

uint16_t FreshTag() {
    return static_cast<uint16_t>(std::rand() % vrdn::formats::FlashLoaderMessage::kTagLimit);
}
} // namespace

int UsbLink::SendPacket(uint8_t cmd, uint32_t p1, uint32_t p2, uint8_t flags) const {
    vrdn::formats::FlashLoaderMessage message;
    message.id = cmd;
    message.tag = FreshTag();
    message.flags = flags;
    message.paramCount = kPacketParams;
    message.params = {p1, p2, 0};
    const auto bytes = message.Encode();
    return TOOL_WriteComPortWithTimeout(record_, bytes.data(), static_cast<uint32_t>(message.Size()),
                                        ComWriteTimeoutUnits());
}

int UsbLink::SendAck(uint8_t cmd) const {
    const auto bytes = vrdn::formats::FlashLoaderAck::Encode(cmd, FreshTag());
    return TOOL_WriteComPortWithTimeout(record_, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                        ComWriteTimeoutUnits());
}

bool UsbLink::Refused(const UsbReply &reply) {
    if (reply.code == FP_AddrWrong)
        UpdaterTrace(4, "Updater: Received FP_AddrWrong\n");
    else if (reply.code == FP_ImageTooLarge)
        UpdaterTrace(4, "Updater: Received FP_ImageTooLarge\n");
    else
        return false;
    return true;
}

int UsbLink::ReadReply(UsbReply *reply) const {
    uint8_t bytes[UsbReply::kSize];
    const int result = TOOL_ReadComPortWithTimeout(record_, bytes, sizeof bytes, ComReadTimeoutUnits());
    *reply = UsbReply::Decode(bytes);
    return result;
}

int UsbLink::ReadReplyBytes(std::vector<uint8_t> &bytes, uint32_t length, uint8_t units) const {
    bytes.assign(length, 0);
    return TOOL_ReadComPortWithTimeout(record_, bytes.data(), length, units ? units : ComReadTimeoutUnits());
}

} // namespace sorvind::usb

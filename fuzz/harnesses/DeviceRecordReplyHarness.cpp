// The flash loader's replies in the device-record exchanges (IMEI, key box,
// ckdata, device info, the RPMB key answer, the memory size), as
// DeviceRecords reads them. The first byte picks the exchange; the rest is
// what the phone answers.
#include "DeviceRecords.h"
#include "FuzzWorkspace.h"
#include "MessageSession.h"
#include "ProtocolCallbacks.h"
#include "kestrant/ReplyLink.h"

#include <array>
#include <vector>

namespace {
using kestrant::DeviceRecords;

const std::array<const DeviceRecords::Kind *, 4> kKinds = {&DeviceRecords::kImei, &DeviceRecords::kKeyBox,
                                                           &DeviceRecords::kCkdata, &DeviceRecords::kDevInfo};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const vrdn::fuzz::FuzzWorkspace &workspace = vrdn::fuzz::FuzzWorkspace::Get();
    // A record file as long as the longest record, so every kind can be sent.
    static const std::string recordFile =
        workspace.WriteFile("record.bin", std::vector<std::uint8_t>(4096, 0x35));
    if (size < 1) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const DeviceRecords::Kind &kind = *kKinds[(choice >> 3) & 3];
    kestrant::testing::ReplyLink link(data + 1, size - 1);
    const kestrant::ProtocolCallbacks callbacks;
    kestrant::MessageSession session(link, callbacks);
    DeviceRecords records(session);
    switch (choice & 7) {
    case 0: {
        std::vector<unsigned char> buffer(kind.length + 1);
        records.Upload(kind.uploadId, buffer.data(), kind.length);
        break;
    }
    case 1:
        records.UploadFile(kind, (workspace.Folder() / "fetched.bin").c_str(), kind.length);
        break;
    case 2:
        records.DownloadFile(kind, recordFile.c_str(), kind.length);
        break;
    case 3: {
        const std::vector<unsigned char> record(kind.length, 0x31);
        records.Download(kind.downloadId, record.data(), kind.length);
        break;
    }
    case 4:
        records.RpmbKeyReply();
        break;
    default: {
        std::uint64_t memory = 0;
        records.MemorySize(&memory);
        break;
    }
    }
    return 0;
}

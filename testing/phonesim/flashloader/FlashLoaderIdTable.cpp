/*
 * Builds the table of frame ids the flash-loader phone accepts: single command bytes in a set, and
 * messages keyed by id and flags, each mapped to the number of parameter words after its header.
 */
#include "phonesim/FlashLoaderIdTable.h"

#include "phonesim/FlashLoaderCodes.h"

namespace vrdn::phonesim {

using namespace flashloader;

FlashLoaderIdTable FlashLoaderIdTable::FlashLoader() {
    FlashLoaderIdTable table;
    table.AddCommand(kAutoClose);
    table.AddCommand(kRpmbKey);
    // Start requests for each of these three image kinds carry three parameters, in both the plain
    // and the sector form.
    constexpr uint8_t kImageKinds[] = {2, 3, 8};
    for (uint8_t kind : kImageKinds) {
        table.AddMessage(kStartReq, kind, 3);
        table.AddMessage(kStartReqSector, kind, 3);
    }
    table.AddMessage(kStartReq, kImageFlagsRecords, 2);
    table.AddMessage(kStartReq, kImageFlagsRecordsMore, 2);
    table.AddMessage(kCleanReq, 0, 2);
    table.AddMessage(kCleanReqSector, 0, 2);
    table.AddMessage(kResetReq, 0, 2);
    // Registers every id from kImeiDownload through kDevInfoUpload inclusive, so any code whose
    // value lies between the two is included.
    for (uint16_t id = kImeiDownload; id <= kDevInfoUpload; ++id)
        table.AddMessage(id, kDeviceDataFlags, 2);
    table.AddMessage(kUploadReq, 0, 3);
    table.AddMessage(kUploadReqSector, 0, 3);
    // Acknowledgements carry no parameters, so the reader returns them right after the header.
    for (uint16_t ack : {kImageOkAck, kFinishedAck, kFinishedAckMore, kMoreRecords})
        table.AddMessage(ack, 0, 0);
    return table;
}

void FlashLoaderIdTable::AddCommand(uint8_t byte) { commands_.insert(byte); }

void FlashLoaderIdTable::AddMessage(uint16_t id, int flags, unsigned paramCount) {
    // Adding the same id and flags again replaces the earlier count.
    messages_[{id, flags}] = paramCount;
}

std::optional<unsigned> FlashLoaderIdTable::ParamCount(uint16_t id, uint8_t flags) const {
    auto found = messages_.find({id, flags});
    // An exact flags match wins; otherwise an entry registered with kAnyFlags is the fallback.
    if (found == messages_.end())
        found = messages_.find({id, kAnyFlags});
    if (found == messages_.end())
        return std::nullopt;
    return found->second;
}

} // namespace vrdn::phonesim

/*
 * Downloads an image as groups of fixed-size records, with one start packet per group. NextGroup
 * moves to the next group and resets the count of records left. Prepare turns each asked transfer
 * size into a whole number of records and reserves the buffer. Fill reads those records, rebased
 * WinMobile ones when rebase_ is set and plain ones otherwise.
 */
#include "sorvind/usb/RecordGroupSource.h"

#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/RecordReaders.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

bool RecordGroupSource::NextGroup(bool first, UsbStartPacket *packet) {
    if (!first) {
        // Once the last group has been sent there are no more, and the download ends.
        if (group_ + 1 >= groups_.size())
            return false;
        ++group_;
        UpdaterTrace(4, "Updater: WinMobile record represent!\n");
    }
    const RecordGroup &group = groups_[group_];
    left_ = group.count;
    // A later group's start is traced once FP_MoreRecords is out.
    if (first)
        UpdaterTrace(4, "Updater: Sending FP_StartReqEx\n");
    *packet = {FP_StartReqEx, group.flags, group.count, group.total};
    return true;
}

int RecordGroupSource::Prepare(uint32_t size) {
    const uint32_t slot = groups_[group_].slot;
    // Example: 0x1000 bytes at a slot of 0x200 give 8 records. Any remainder is dropped, and a
    // slot of zero gives no records.
    inTransfer_ = slot ? size / slot : 0;
    if (rebase_)
        UpdaterTrace(4, "updater: transfer size = 0x%08x, record count = %d\n", size, inTransfer_);
    else
        UpdaterTrace(4, "\ntransfer size = 0x%08x, record count = %d\n", size, inTransfer_);
    // Asking for more records than the group has left would read past the group, so it is refused.
    if (inTransfer_ > left_) {
        UpdaterTrace(1, "Updater: transfer of %u records asked, %u left\n", inTransfer_, left_);
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    return buffer_.Reserve(size);
}

// The size is unused, because the record count set by Prepare decides how much is read.
int RecordGroupSource::Fill(uint32_t, const uint8_t **data) {
    const bool read = rebase_ ? ReadWinMobileRecords(file_, buffer_.Data(), buffer_.Capacity(), inTransfer_,
                                                     rebase_->flashAddress, rebase_->imageStart,
                                                     rebase_->spareBytes, rebase_->recordLength)
                              : _GetNUBinRecordData(file_, buffer_.Data(), buffer_.Capacity(), inTransfer_,
                                                    groups_[group_].slot);
    if (!read)
        return TOOL_RESULT_INTERNAL_ERROR;
    // The counts move only after the read has succeeded.
    left_ -= inTransfer_;
    sent_ += inTransfer_;
    *data = buffer_.Data();
    return TOOL_RESULT_OK;
}

void RecordGroupSource::OnFinished() {
    if (rebase_)
        UpdaterTrace(4, "Updater: Total %d records downloaded.", sent_);
}

} // namespace sorvind::usb

// Plain image downloads (blocks asked by FP_ImageOK, written straight to the
// flash) and record groups (whole records per transfer, each stored at the
// address its header gives).

#include <algorithm>
#include <cstdio>

#include "flashimage/Geometry.h"
#include "flashimage/RecordHeader.h"
#include "phonesim/FlashLoaderSum.h"
#include "phonesim/UsbCodeCodes.h"
#include "phonesim/UsbCodePhone.h"

namespace vrdn::phonesim {

using namespace usbcode;

// The transfer is logged before any refusal, so a refused start still shows in Transfers.
void UsbCodePhone::StartImage(const FlashLoaderFrame &frame) {
    transfers_.push_back(
        {static_cast<uint8_t>(frame.id), frame.flags, frame.params[0], frame.params[1], {}, 0, false});
    if (TakeRefusal())
        return;
    // An armed test request replaces a plain FP_Start's answer once, turning it into a loopback of
    // the given size and count.
    if (frame.id == kStartReq && faults_.testRequest) {
        const auto [size, count] = *faults_.testRequest;
        faults_.testRequest.reset();
        loopbacks_.push_back({0, 0, size, count, 0});
        Reply(kTestRequest, size, count);
        StartLoop(size, count);
        return;
    }
    const uint64_t address = frame.params[0];
    const uint64_t length = frame.params[1];
    // An address beyond the flash gets kAddrWrong. An address in range whose image runs past the
    // end gets kImageTooLarge: with flash 0x100000, address 0xFF000 and length 0x2000, the end
    // 0x101000 exceeds 0x100000. The 64-bit sum cannot overflow from two 32-bit params.
    if (address >= settings_.FlashSize()) {
        Reply(kAddrWrong);
        return;
    }
    if (address + length > settings_.FlashSize()) {
        Reply(kImageTooLarge);
        return;
    }
    download_ = {};
    download_.address = address;
    download_.length = length;
    // An empty image is answered with FP_Finished at once, and no block is asked.
    if (length == 0)
        FinishDownload();
    else
        AskBlock();
}

void UsbCodePhone::StartGroup(const FlashLoaderFrame &frame) {
    const uint32_t count = frame.params[0];
    const uint32_t total = frame.params[1];
    transfers_.push_back({static_cast<uint8_t>(frame.id), frame.flags, count, total, {}, 0, false});
    if (TakeRefusal())
        return;
    char text[112];
    // The total must split evenly into records larger than a header, so 3 records in 100 bytes
    // fail on 100 % 3. Zero records are allowed only with zero bytes, and then AskBlock finishes
    // at once.
    if (count == 0 ? total != 0 : (total % count != 0 || total / count <= flashimage::RecordHeader::kSize)) {
        std::snprintf(text, sizeof text, "%u records cannot make 0x%X bytes", count, total);
        Violation(text);
        return;
    }
    download_ = {};
    download_.records = true;
    download_.length = count;
    // slot is one record's size, header included, and length counts the records still to come.
    download_.slot = count ? total / count : 0;
    download_.group = frame.flags & ~kFourKPageBit;
    const uint32_t dataLength = download_.slot - static_cast<uint32_t>(flashimage::RecordHeader::kSize);
    // With the 4K-page bit set, each record must carry exactly kFourKPageRecordLength data bytes.
    if ((frame.flags & kFourKPageBit) && dataLength != kFourKPageRecordLength) {
        std::snprintf(text, sizeof text, "4K-page bit on records of 0x%X data bytes", dataLength);
        Violation(text);
        return;
    }
    AskBlock();
}

void UsbCodePhone::AskBlock() {
    Download &d = download_;
    if (d.records && d.length == 0) {
        FinishDownload();
        return;
    }
    const UsbCodeBlock plan = NextBlock();
    uint64_t size = 0;
    // A planned block size from the faults overrides the normal choice.
    if (plan.size) {
        size = *plan.size;
    } else if (d.records) {
        // Record groups ask for as many whole records as recordTransferSize holds, at least one,
        // capped by the records left. A transfer size of 0x10000 with slot 0x840 asks for 31
        // records, which is 0xFFC0 bytes.
        const uint64_t wholeRecords = std::max<uint64_t>(settings_.recordTransferSize / d.slot, 1);
        size = std::min(wholeRecords, d.length) * d.slot;
    } else {
        // Plain images go one sector at a time, so length 0x25000 with 0x10000 sectors gives
        // blocks of 0x10000, 0x10000 and 0x5000.
        size = std::min<uint64_t>(settings_.sectorSize, d.length - d.offset);
    }
    // The first request carries 0. Each later one carries the previous block's sum, altered as the
    // block plan's word says.
    const uint32_t word = d.sent ? SumWord(plan.word, d.lastSum) : 0;
    d.blockSize = static_cast<uint32_t>(size);
    d.blockReceived = 0;
    d.blockSum = 0;
    // Record blocks are buffered so their headers can be parsed, while plain blocks are written
    // straight to memory.
    if (d.records)
        d.block.assign(d.blockSize, 0);
    Reply(kImageOk, d.blockSize, word);
    SetStep(Step::BlockAck);
}

size_t UsbCodePhone::TakeBlock(const uint8_t *data, size_t size) {
    Download &d = download_;
    // Only the bytes this block still needs are taken, and the rest of the chunk goes back to Feed
    // for the next step.
    const size_t take = std::min<size_t>(size, d.blockSize - d.blockReceived);
    if (d.records)
        std::copy(data, data + take, d.block.begin() + d.blockReceived);
    else
        memory_.Write(d.address + d.offset + d.blockReceived, data, take);
    // The sum runs over the whole block across chunks.
    d.blockSum = FlashLoaderSum(data, take, d.blockSum);
    d.blockReceived += static_cast<uint32_t>(take);
    if (d.blockReceived == d.blockSize)
        BlockDone();
    return take;
}

void UsbCodePhone::BlockDone() {
    Download &d = download_;
    d.lastSum = d.blockSum;
    d.sent = true;
    transfers_.back().blocks.push_back(d.blockSize);
    transfers_.back().received += d.blockSize;
    if (d.records) {
        StoreRecords();
        // A bad record breaks the phone, and then no further block is asked.
        if (step_ != Step::Broken)
            AskBlock();
        return;
    }
    d.offset += d.blockSize;
    // The download ends when offset reaches length; a planned oversize block can take it past
    // length.
    if (d.offset >= d.length)
        FinishDownload();
    else
        AskBlock();
}

void UsbCodePhone::StoreRecords() {
    Download &d = download_;
    // A planned block size need not be a multiple of the slot, so only whole records are stored,
    // and never more than remain.
    const size_t whole = std::min<size_t>(d.block.size() / d.slot, d.length);
    for (size_t index = 0; index < whole; ++index) {
        const uint8_t *slot = d.block.data() + index * d.slot;
        const auto header = *flashimage::RecordHeader::Decode({slot, flashimage::RecordHeader::kSize});
        // Each header's length must fill its slot exactly.
        if (uint64_t{header.length} + flashimage::RecordHeader::kSize != d.slot) {
            char text[112];
            std::snprintf(text, sizeof text,
                          "record %zu of a transfer claims 0x%X data bytes, slots hold 0x%X", index,
                          header.length, d.slot);
            Violation(text);
            return;
        }
        const uint8_t *data = slot + flashimage::RecordHeader::kSize;
        StoreRecordData(header.address, data, header.length);
        records_.push_back({d.group, header.address, header.length, header.property,
                            std::vector<uint8_t>(data, data + header.length)});
    }
    const auto tail = d.block.begin() + static_cast<std::ptrdiff_t>(whole * d.slot);
    // Bytes behind the last whole record must be zero padding.
    if (std::any_of(tail, d.block.end(), [](uint8_t byte) { return byte != 0; })) {
        Violation("a transfer carries bytes other than zero behind its whole records");
        return;
    }
    // Only whole records count off, and AskBlock finishes when none remain.
    d.length -= whole;
}

// A WinMobile record is a block of pages, each with 8 bytes more than its
// data: the flash takes the page data, one page after the other. Other
// records go to the flash as they are.
void UsbCodePhone::StoreRecordData(uint32_t address, const uint8_t *data, uint32_t length) {
    using flashimage::Geometry;
    // A WinMobile record whose length matches one of the three geometries is split into pages, and
    // the first match wins. The stride skips each page's extra bytes.
    for (Geometry kind : {Geometry::SmallPage, Geometry::LargePage, Geometry::GiantPage}) {
        const flashimage::FlashGeometry geometry = flashimage::GeometryOf(kind);
        if (download_.group != kWinMobileGroup || flashimage::WinMobileRecordLength(geometry) != length)
            continue;
        const uint32_t stride = geometry.pageSize + flashimage::kWinMobileBytesPerPage;
        for (uint32_t page = 0; page < geometry.pagesPerBlock; ++page)
            memory_.Write(address + page * geometry.pageSize, data + page * stride, geometry.pageSize);
        return;
    }
    memory_.Write(address, data, length);
}

void UsbCodePhone::FinishDownload() {
    // FP_Finished carries the last block's sum, altered as the finishedWord fault says.
    Reply(kFinished, SumWord(faults_.finishedWord, download_.lastSum));
    finishing_ = Finishing::Transfer;
    // Record groups wait in GroupEnd, where FP_MoreRecords may follow, while plain images wait in
    // FinalAck.
    SetStep(download_.records ? Step::GroupEnd : Step::FinalAck);
}

} // namespace vrdn::phonesim

// Image downloads (sectors asked by FP_ImageOK) and record downloads (whole
// records in batches) as the phone runs them.

#include <algorithm>
#include <cstdio>

#include "phonesim/FlashLoaderCodes.h"
#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/FlashLoaderSum.h"
#include "vrdn/formats/ByteOrder.h"

namespace vrdn::phonesim {

using namespace flashloader;

// Carries out image downloads and record downloads on the phone's side, each opening an entry in
// transfers_ that the later steps fill in through transfers_.back(). An image download runs in a
// loop: StartImage checks the request and sets up image_, AskSector announces each sector's size
// with a checksum word, and TakeSector writes the arriving bytes into memory_. When the last
// sector is done, FinishImage sends kFinished. A record download runs the same way: StartRecords
// sets up records_, AskBatch requests batches of whole records, TakeBatch buffers each batch, and
// StoreBatch splits it into 12-byte-headed records written into memory_. StoreBatch then asks for
// the next batch until no records are left.
void FlashLoaderPhone::StartImage(const FlashLoaderFrame &frame) {
    const bool sectorForm = frame.id == kStartReqSector;
    const uint64_t address = sectorForm ? uint64_t{frame.params[0]} << kSectorShift : frame.params[0];
    if (sectorForm && address < kSectorFormFrom) {
        Violation("sector-address start request below 4 GiB: " + frame.Describe());
        return;
    }
    if (frame.params[2] != 0) {
        Violation("third start parameter is not 0: " + frame.Describe());
        return;
    }
    // The transfer is logged before the refusal and range checks, so refused downloads also
    // appear, with nothing received.
    transfers_.push_back({address, frame.params[1], frame.flags, sectorForm, {}, 0, false});
    uint8_t refusal;
    if (TakeRefusal(refusal)) {
        Reply(refusal);
        return;
    }
    // An image that does not fit the flash is answered with kImageTooLarge rather than logged as a
    // violation.
    if (!memory_.Contains(address, frame.params[1])) {
        Reply(kImageTooLarge);
        return;
    }
    image_ = {};
    image_.address = address;
    image_.size = frame.params[1];
    // A zero-size image is finished at once, without asking for a sector.
    if (image_.size == 0)
        FinishImage();
    else
        AskSector();
}

void FlashLoaderPhone::AskSector() {
    const FlashLoaderSector plan = NextSector();
    // A planned size from NextSector wins; otherwise the sector is the configured size or whatever
    // remains. For example, 0x5000 bytes with 0x2000-byte sectors go as 0x2000, 0x2000 and 0x1000.
    const uint64_t left = image_.size - image_.offset;
    const uint32_t size =
        plan.size ? *plan.size : static_cast<uint32_t>(std::min<uint64_t>(settings_.sectorSize, left));
    uint32_t word;
    // Before any sector has arrived, the word is either the skip marker (from the setting or from
    // the plan) or a sum over 0. After that, it carries the sum of the previous sector.
    if (!image_.sent) {
        const bool marker = settings_.skipChecksums || plan.word == SumWord::SkipMarker;
        image_.skip = marker;
        word = marker ? kSkipChecksum : SumFor(plan.word, 0);
    } else {
        word = SumFor(plan.word, image_.lastSum);
    }
    image_.sector = size;
    // Resets the per-sector counters and running sum so that TakeSector starts the new sector from
    // zero.
    image_.sectorReceived = 0;
    image_.sum = 0;
    Reply(kImageOk, size, word);
    SetStep(Step::ImageAck);
}

size_t FlashLoaderPhone::TakeSector(const uint8_t *data, size_t size) {
    // Takes at most what the current sector still needs and returns the count, leaving the rest
    // for the next frame.
    const size_t take = std::min<size_t>(size, image_.sector - image_.sectorReceived);
    // Bytes land at the image address plus the finished sectors plus what this sector has received
    // so far, so a sector can arrive in several pieces.
    memory_.Write(image_.address + image_.offset + image_.sectorReceived, data, take);
    // The running sum continues across the pieces of one sector.
    image_.sum = FlashLoaderSum(data, take, image_.sum);
    image_.sectorReceived += static_cast<uint32_t>(take);
    if (image_.sectorReceived == image_.sector) {
        image_.offset += image_.sector;
        image_.lastSum = image_.sum;
        image_.sent = true;
        transfers_.back().sectors.push_back(image_.sector);
        transfers_.back().received += image_.sector;
        // A planned sector larger than the remainder still ends the image, because offset is
        // compared with >=.
        if (image_.offset >= image_.size)
            FinishImage();
        else
            AskSector();
    }
    return take;
}

void FlashLoaderPhone::FinishImage() {
    // For an empty image lastSum still holds its value from the cleared image_, since no sector
    // was summed.
    Reply(kFinished, SumFor(faults_.finishedWord, image_.lastSum));
    SetStep(Step::ImageFinalAck);
}

void FlashLoaderPhone::StartRecords(const FlashLoaderFrame &frame) {
    const uint32_t count = frame.params[0];
    const uint32_t total = frame.params[1];
    // Record transfers are logged with address 0 and the announced total, before the request is
    // checked.
    transfers_.push_back({0, total, frame.flags, false, {}, 0, false});
    records_ = {};
    records_.group = frame.flags;
    records_.left = count;
    // A count of 0 needs a total of 0. AskBatch then answers kFinished at once, because no records
    // are left.
    if (count == 0) {
        if (total != 0) {
            Violation("record start request with no record but length: " + frame.Describe());
            return;
        }
    } else {
        // Each record has a 12-byte header, so a record must be at least 12 bytes. Three records
        // in 0x324 bytes give 268-byte records with 256 data bytes each.
        if (total % count != 0 || total / count < 12) {
            Violation("record start request whose length is no whole record count: " + frame.Describe());
            return;
        }
        records_.recordLength = total / count;
    }
    AskBatch();
}

void FlashLoaderPhone::AskBatch() {
    // With no records left, the phone sends kFinished, whose word is built from the last batch's
    // sum. The early return also keeps a zero record length from ever being divided by.
    if (records_.left == 0) {
        Reply(kFinished, SumFor(faults_.finishedWord, records_.lastSum));
        records_.sent = false;
        SetStep(Step::RecordEnd);
        return;
    }
    const FlashLoaderSector plan = NextSector();
    const uint64_t length = records_.recordLength;
    uint64_t transfer = plan.size.value_or(0);
    if (!plan.size) {
        // A phone asks for whole records and never for more than are left.
        transfer = std::max<uint64_t>(settings_.recordTransferSize, length);
        // The size need not be a multiple of the record length. With 268-byte records and a
        // 1000-byte setting, 1000 holds three whole records and stays when three or more are left.
        // With two left, it is cut to 536.
        if (transfer / length > records_.left)
            transfer = records_.left * length;
    }
    // sent is true only just after StoreBatch, so the word carries the previous batch's sum, and
    // it is cleared once used.
    const uint32_t word = records_.sent ? SumFor(plan.word, records_.lastSum) : SumFor(plan.word, 0);
    records_.sent = false;
    // The batch is buffered whole, because StoreBatch can parse records only once every byte of
    // the batch is in.
    records_.batch.assign(static_cast<size_t>(transfer), 0);
    records_.batchReceived = 0;
    Reply(kImageOk, static_cast<uint32_t>(transfer), word);
    SetStep(Step::RecordAck);
}

size_t FlashLoaderPhone::TakeBatch(const uint8_t *data, size_t size) {
    // Takes at most what the batch still lacks and returns the count; a full batch is parsed at
    // once.
    const size_t take = std::min(size, records_.batch.size() - records_.batchReceived);
    std::copy(data, data + take,
              records_.batch.begin() + static_cast<std::ptrdiff_t>(records_.batchReceived));
    records_.batchReceived += take;
    if (records_.batchReceived == records_.batch.size())
        StoreBatch();
    return take;
}

void FlashLoaderPhone::StoreBatch() {
    const std::vector<uint8_t> &batch = records_.batch;
    const size_t length = records_.recordLength;
    // Only whole records count, and never more than are still expected. Any space behind them is
    // checked for zeros below.
    const size_t count = std::min<size_t>(batch.size() / length, records_.left);
    for (size_t index = 0; index < count; ++index) {
        const uint8_t *at = &batch[index * length];
        FlashLoaderRecord record{
            records_.group, formats::LoadLe32(at), formats::LoadLe32(at + 4), formats::LoadLe32(at + 8), {}};
        // The host cuts batches into slots of the first record's length.
        if (uint64_t{record.length} + 12 != length) {
            char text[96];
            std::snprintf(text, sizeof text, "record at 0x%X with 0x%X data bytes in a 0x%zX-byte slot",
                          record.address, record.length, length);
            Violation(text);
            // Records from earlier slots of this batch are already written and kept when a later
            // slot fails.
            return;
        }
        record.data.assign(at + 12, at + 12 + record.length);
        memory_.Write(record.address, record.data.data(), record.data.size());
        recordsStored_.push_back(std::move(record));
    }
    if (std::any_of(batch.begin() + static_cast<std::ptrdiff_t>(count * length), batch.end(),
                    [](uint8_t byte) { return byte != 0; })) {
        Violation("bytes behind the whole records of a batch are not zero");
        return;
    }
    records_.left -= static_cast<uint32_t>(count);
    // The sum covers the whole batch, zero padding included. AskBatch passes it on in the next
    // word.
    records_.lastSum = FlashLoaderSum(batch.data(), batch.size());
    records_.sent = true;
    transfers_.back().sectors.push_back(static_cast<uint32_t>(batch.size()));
    transfers_.back().received += batch.size();
    AskBatch();
}

} // namespace vrdn::phonesim

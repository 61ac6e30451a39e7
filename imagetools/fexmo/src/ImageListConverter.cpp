/*
 * Packs the images an image list names into consecutive fixed-length records of one output file.
 * CreateBinFromImageList opens the list and the output and leaves room for the header, then hands
 * each parsed line to PackImageRecords. State in run_.conversion carries over between images: the
 * open record, the previous address, the highest end reached and the count of records opened.
 * Records are built in place in RecordOutput slots and written by WriteRecord once full; the last
 * partial one is padded with 0xFF. The header goes to offset 0 only after every record has been
 * flushed.
 */
#include "ImageListConverter.h"

#include "BinHeader.h"
#include "ListFileReader.h"
#include "WideText.h"
#include "flashimage/ImageFileHeader.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"

#include <algorithm>
#include <filesystem>

namespace vrdn::fexmo {

namespace {
// The property word of each record opened for an image whose list line carries "eboot"; 0
// otherwise.
constexpr std::uint32_t kEbootProperty = 1;
// Images are read through a large buffer: few system calls, whatever the
// record length.
constexpr std::size_t kImageBufferSize = imagetools::kCopyBlockSize;

// Size of an open image: its end position; 0 when it cannot be had.
std::uint64_t ImageSize(std::FILE *image) {
    // Seeks to the end for the size, then back to the start so reading begins at byte 0. A failure
    // at either seek gives 0, and the read loop then skips the image.
    if (fseeko(image, 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t end = ftello(image);
    if (fseeko(image, 0, SEEK_SET) != 0 || end < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(end);
}

// With the error_code form, a path that cannot be checked counts as absent instead of throwing.
bool Exists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}
} // namespace

// Reading stops at the first result that is not Line, so a too-long line ends the names here too.
// Lines without an address are skipped, but an entry whose address token is unreadable still
// contributes its name.
std::vector<std::wstring> ImageListConverter::ImageNames(const std::string &listPath) {
    std::vector<std::wstring> names;
    imagetools::StdioFile list = imagetools::StdioFile::OpenInput(listPath, "r");
    if (!list) {
        return names;
    }
    ListFileReader reader(list.get());
    std::string line;
    while (reader.Next(line) == ListFileReader::Result::Line) {
        ImageListEntry entry;
        if (Parse_Input_Line(Widen(line), entry, nullptr)) {
            names.push_back(entry.name);
        }
    }
    return names;
}

int ImageListConverter::CreateBinFromImageList(const std::wstring &listPath, const std::wstring &outputPath) {
    const std::string listName = Narrow(listPath);
    const std::string outputName = Narrow(outputPath);
    bool notRegular = false;
    imagetools::StdioFile list = imagetools::StdioFile::OpenInput(listName, "r", &notRegular);
    // A path flagged as not a regular file ends the run with 1; a path that cannot be opened gives
    // -1.
    if (notRegular) {
        run_.Out("\nError, failed to read %s", listName.c_str());
        return 1;
    }
    if (!list) {
        run_.Out("\nError: Failed to open the input file %s", listName.c_str());
        return -1;
    }
    // Truncating the output must never destroy the list or an image in it.
    if (Exists(outputName)) {
        // ImageNames opens the list through its own handle, so `list` is still at its start for
        // the loop below. The list itself and every image it names are compared with the output.
        bool clash = imagetools::SameFile(outputName, listName);
        for (const std::wstring &image : ImageNames(listName)) {
            clash = clash || imagetools::SameFile(outputName, Narrow(image));
        }
        if (clash) {
            run_.Out("\nError, the output file %s is also an input file.", outputName.c_str());
            return -1;
        }
    }
    imagetools::StdioFile file = imagetools::StdioFile::Open(outputName, "wb");
    if (!file) {
        run_.Out("\nError: Failed to open the input output %s", outputName.c_str());
        return -1;
    }
    // getRecordLength is given the NUCLEUS signature before gdwRecordLengh is read for the record
    // size below.
    std::array<std::uint8_t, flashimage::kSignatureSize> signature{};
    std::ranges::copy(flashimage::kNucleusSignature, signature.begin());
    run_.getRecordLength(signature);

    // The record output's block is the file's buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // Each slot holds a 12-byte record header plus gdwRecordLengh data bytes.
    RecordOutput output(file.get(), flashimage::RecordHeader::kSize + std::size_t{run_.gdwRecordLengh});
    // Room for the header, which is written last.
    if (fseeko(file.get(), static_cast<off_t>(flashimage::ImageFileHeader::kSize), SEEK_SET) != 0) {
        run_.Out("\nError, failed to write %s", outputName.c_str());
        return 1;
    }
    ConversionState &conversion = run_.conversion;
    ListFileReader reader(list.get());
    std::string line;
    // Every line read is counted, comments and blank lines included, so the number in an error
    // message matches the line in the file.
    for (unsigned lineNumber = 1;; ++lineNumber) {
        const ListFileReader::Result read = reader.Next(line);
        if (read == ListFileReader::Result::End) {
            break;
        }
        if (read == ListFileReader::Result::TooLong) {
            run_.Out("\nError, list line is longer than 1023 characters.");
            run_.Out("\nProgram Exit!\n");
            return Stop(output, outputName);
        }
        ImageListEntry entry;
        // Comments, blank lines and names without an address are skipped; extra tokens are
        // reported on run_.err.
        if (!Parse_Input_Line(Widen(line), entry, run_.err)) {
            continue;
        }
        // An address token that is not wholly hexadecimal stops the run instead of skipping the
        // line.
        if (!entry.address) {
            run_.Out("\nError, Invalid image address in list line %u: %s", lineNumber, line.c_str());
            run_.Out("\nProgram Exit!\n");
            return Stop(output, outputName);
        }
        const PackResult packed = PackImageRecords(entry, *entry.address, output, outputName);
        // Refused adds "Program Exit!" before stopping, while Raised stops with only its own
        // report.
        if (packed == PackResult::Refused) {
            run_.Out("\nProgram Exit!\n");
        }
        if (packed != PackResult::Packed) {
            return Stop(output, outputName);
        }
    }
    // After the last image, a partly filled record is padded with 0xFF to its full length and
    // written.
    if (conversion.record) {
        conversion.record->Pad(run_.gdwRecordLengh - conversion.record->Fill());
        if (!WriteRecord(output, outputName)) {
            return Stop(output, outputName);
        }
    }
    // Pending slots are flushed before seeking back, so the header written at offset 0 follows
    // every record. recordsOpened is passed to WriteBinHeader with 0; a failed close is reported
    // like a failed write.
    if (!output.Flush() || fseeko(file.get(), 0, SEEK_SET) != 0 ||
        !WriteBinHeader(run_, conversion.recordsOpened, 0, file.get()) || !file.Close()) {
        run_.Out("\nError, failed to write %s", outputName.c_str());
        return 1;
    }
    return 0;
}

ImageListConverter::PackResult ImageListConverter::PackImageRecords(const ImageListEntry &entry,
                                                                    std::uint32_t address, RecordOutput &output,
                                                                    const std::string &outputName) {
    ConversionState &conversion = run_.conversion;
    const std::uint32_t recordLength = run_.gdwRecordLengh;
    if (entry.name.empty()) {
        run_.Out("Error, Empty image file name.\n");
        return PackResult::Refused;
    }
    const std::string name = Narrow(entry.name);
    // Addresses must rise strictly through the list, compared as signed 32-bit values. The new
    // address is stored before the image is opened, so a later refusal still moves it.
    if (static_cast<std::int32_t>(address) <= conversion.previousAddress) {
        run_.Out(
            "\nError, The image address is smaller than the previous one, please check the image list file.");
        run_.Out("\nImage: %s\nAddress: 0x%x", name.c_str(), address);
        return PackResult::Refused;
    }
    conversion.previousAddress = static_cast<std::int32_t>(address);

    bool notRegular = false;
    imagetools::StdioFile image = imagetools::StdioFile::OpenInput(name, "rb", &notRegular);
    // A path that is not a regular file gives Raised; a path that fails to open gives Refused.
    if (notRegular) {
        run_.Out("\nError, failed to read %s", name.c_str());
        return PackResult::Raised;
    }
    if (!image) {
        run_.Out("\nError, Failed to open %s!", name.c_str());
        return PackResult::Refused;
    }
    image.UseBuffer(kImageBufferSize);
    run_.Log("\n\nProcessing image file:");
    run_.Log("\n");
    run_.Log("%s", name.c_str());
    const std::uint32_t property = entry.eboot ? kEbootProperty : 0;
    const std::uint64_t size = ImageSize(image.get());
    run_.Log("\nImage Size = 0x%llx", static_cast<unsigned long long>(size));

    std::uint32_t next = address; // where the next new record opens
    // The new address may not fall inside data the open record already holds. For example, a
    // record at 0x1000 holding 0x300 bytes refuses 0x1200 and accepts 0x1300.
    if (conversion.record) {
        const std::uint64_t start = conversion.record->Header().address;
        const std::uint32_t fill = conversion.record->Fill();
        if (address < start + fill) {
            return RaiseOverlap(address);
        }
    }
    // The open record is not the only place an earlier image can reach: one
    // that ended on a record boundary has no open record left behind.
    if (size > 0 && address < conversion.highestEnd) {
        return RaiseOverlap(address);
    }
    // Within the open record's span, the record is padded with 0xFF up to the new address and
    // filled further, and next goes back to the record's start. Beyond the span, the record is
    // padded to full length and written. With length 0x800 and a record at 0x1000 holding 0x300
    // bytes, address 0x1500 pads 0x200 bytes, while 0x2000 pads 0x500 and writes.
    if (conversion.record) {
        const std::uint32_t start = conversion.record->Header().address;
        const std::uint32_t fill = conversion.record->Fill();
        if (address < static_cast<std::uint64_t>(start) + recordLength) {
            conversion.record->Pad(address - start - fill);
            next = start;
        } else {
            conversion.record->Pad(recordLength - fill);
            if (!WriteRecord(output, outputName)) {
                return PackResult::Raised;
            }
        }
    }

    std::uint64_t remaining = size;
    bool imageEnded = false;
    while (remaining != 0 && !imageEnded) {
        // Each pass takes at most one record length and no more than the open record's free room,
        // so a record never overflows.
        std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, recordLength));
        if (conversion.record) {
            chunk = std::min(chunk, recordLength - conversion.record->Fill());
        } else {
            ++conversion.recordsOpened;
            // A fresh record must start on a multiple of the record length, or at 0. With length
            // 0x800, 0x1800 passes and 0x1900 is refused.
            if (next != 0 && next % recordLength != 0) {
                run_.Out("\nInner Exception raised:");
                run_.Out("Error, Image Address is NOT aligned with block size.");
                run_.Out("\nImage Address: 0x%x", next);
                run_.Out(" Block Size: 0x%x", recordLength);
                run_.Out("\nOuter Exception raised:");
                run_.Out("Error, Image Address is NOT aligned with block size.");
                return PackResult::Raised;
            }
            OpenRecord(output, next, property);
        }
        // False means the stream gave nothing at all. The loop ends, and the image still counts as
        // packed with what was read.
        if (!conversion.record->ReadIntoRecord(image.get(), chunk, run_.out)) {
            break;
        }
        if (std::ferror(image.get())) {
            run_.Out("\nError, failed to read %s", name.c_str());
            return PackResult::Raised;
        }
        // A short read leaves the image at its end.
        imageEnded = conversion.record->BytesRead() < chunk;
        // remaining drops by the whole chunk even after a short read; imageEnded ends the loop in
        // that case.
        remaining -= chunk;
        // When a record is full it is written, and next moves on by one record length, so the
        // following record continues the address range without a gap.
        if (conversion.record->IsFull()) {
            if (!WriteRecord(output, outputName)) {
                return PackResult::Raised;
            }
            next += recordLength;
        }
    }
    run_.Log("\nStart Address = 0x%x", address);
    // highestEnd keeps the furthest end any image has reached, from its measured size, for the
    // overlap check of later images.
    conversion.highestEnd = std::max(conversion.highestEnd, address + size);
    return PackResult::Packed;
}

void ImageListConverter::OpenRecord(RecordOutput &output, std::uint32_t address, std::uint32_t property) {
    // The record is built directly in the output's current slot, and SetHeader encodes the header
    // into the slot's first 12 bytes at once.
    run_.conversion.record.emplace(output.Slot(), run_.gdwRecordLengh);
    run_.conversion.record->SetHeader(address, run_.gdwRecordLengh, property);
}

bool ImageListConverter::WriteRecord(RecordOutput &output, const std::string &outputName) {
    // The record refers to the current slot, so it is dropped before Commit moves on to the next
    // slot or flushes the block.
    run_.conversion.record.reset();
    if (!output.Commit()) {
        run_.Out("\nError, failed to write %s", outputName.c_str());
        return false;
    }
    return true;
}

int ImageListConverter::Stop(RecordOutput &output, const std::string &outputName) {
    // Records committed before the stop are flushed to the file. A flush failure is reported, but
    // the status stays 1.
    run_.conversion.record.reset();
    if (!output.Flush()) {
        run_.Out("\nError, failed to write %s", outputName.c_str());
    }
    return 1;
}

ImageListConverter::PackResult ImageListConverter::RaiseOverlap(std::uint32_t address) {
    run_.Out("\nException Raised: ");
    run_.Out("Error, image address overlapping detected!");
    run_.Out(" Image Address: 0x%x", address);
    return PackResult::Raised;
}

} // namespace vrdn::fexmo

/*
 * Appends a WinCE file's records to a RAW NUCLEUS file opened for update, then rewrites that
 * file's header with the grown WinMobile count. The target's kind and the length of its first
 * record are checked before anything is written. The WinCE records then go one by one through a
 * single RecordBuffer, each rebased by Rebase. Once the copy has begun, every failure calls
 * RestoreTarget, which truncates the file to its old size and writes back the saved header.
 */
#include "WinCeAppender.h"

#include "BinHeader.h"
#include "HeaderWords.h"
#include "RecordBuffer.h"
#include "WideText.h"
#include "flashimage/ImageFileHeader.h"
#include "flashimage/Signature.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"
#include "vrdn/formats/ByteOrder.h"

#include <filesystem>

namespace vrdn::fexmo {

namespace {

using flashimage::FileKind;

// Puts the target back as it was: its old length and its old header.
void RestoreTarget(imagetools::StdioFile &target, const std::string &name, std::uint64_t oldSize,
                   const std::array<std::uint8_t, flashimage::ImageFileHeader::kSize> &oldHeader) {
    // Closing flushes any buffered bytes first, so no pending write can land past the length
    // restored below.
    target.Close();
    std::error_code ec;
    // The error_code overload keeps a failed resize from throwing; the header is rewritten
    // regardless.
    std::filesystem::resize_file(name, oldSize, ec);
    // "rb+" keeps the file's contents, so only the header bytes at offset 0 are replaced.
    imagetools::StdioFile again = imagetools::StdioFile::Open(name, "rb+");
    if (again) {
        imagetools::WriteAll(again.get(), oldHeader.data(), oldHeader.size());
        again.Close();
    }
}

} // namespace

std::uint32_t WinCeAppender::Rebase(std::uint32_t address, std::uint32_t imageStart, std::uint32_t flashStart,
                                    std::uint32_t excess, std::uint32_t length) {
    // This is unsigned, so an address below imageStart wraps instead of going negative.
    const std::uint32_t offset = address - imageStart;
    // Example with W = 0x4100 and excess 0x100: the third record sits at offset 0x8200, which is 2
    // whole records, so it lands at 0x100000 + 0x8200 - 0x200 = 0x108000.
    return flashStart + offset - excess * (offset / length);
}

int WinCeAppender::AppendWinCeToNucleusBin(const std::wstring &winCePath, const std::wstring &nucleusPath,
                                           std::uint32_t flashStart) {
    const std::string winCeName = Narrow(winCePath);
    const std::string nucleusName = Narrow(nucleusPath);
    imagetools::StdioFile winCe = imagetools::StdioFile::OpenInput(winCeName);
    if (!winCe) {
        run_.Out("\nError: Failed to open the WinMobile bin file %s", winCeName.c_str());
        return -1;
    }
    // One update stream serves the header read, the append and the header rewrite.
    imagetools::StdioFile target = imagetools::StdioFile::OpenInput(nucleusName, "rb+");
    if (!target) {
        run_.Out("\nError: Failed to open the input output %s", nucleusName.c_str());
        return -1;
    }
    std::FILE *out = target.get();
    if (fseeko(out, 0, SEEK_END) != 0) {
        run_.Out("\nError: Failed to open the input output %s", nucleusName.c_str());
        return -1;
    }
    // A failed ftello gives -1; clamping it to 0 keeps it from turning into a huge unsigned size.
    const std::uint64_t oldSize = static_cast<std::uint64_t>(std::max<off_t>(ftello(out), 0));
    std::array<std::uint8_t, flashimage::ImageFileHeader::kSize> oldHeader{};
    fseeko(out, 0, SEEK_SET);
    imagetools::ReadSome(out, oldHeader.data(), oldHeader.size());

    // Only RAW NUCLEUS is accepted; NUCLEUS FFS, WinMobile and unrecognised files are refused
    // before any write.
    if (flashimage::ClassifySignature(oldHeader) != FileKind::Nucleus) {
        run_.Out("\nError, Invalid NUCLEUS bin file format.");
        return -1;
    }
    const std::uint32_t nucleusCount =
        formats::LoadLe32(oldHeader.data() + flashimage::ImageFileHeader::kWord1Offset);
    std::uint32_t winMobileCount =
        formats::LoadLe32(oldHeader.data() + flashimage::ImageFileHeader::kWord2Offset);
    // This read continues right behind the file header. A target built with block-length records,
    // such as "-c" output, fails the check below.
    const flashimage::RecordHeader first = ReadRecordHeader(out);
    if (first.length != run_.gdwWinMobileRecordLength) {
        run_.Out("\nError, NUCLUES Bin file block size does not match the program block size.");
        return -1;
    }

    int result = 0;
    std::FILE *in = winCe.get();
    const auto signature = ReadSignature(in);
    // Called for its report only: it prints gdwRecordLengh, but the copy uses
    // gdwWinMobileRecordLength.
    run_.getRecordLength(signature);
    if (flashimage::ClassifySignature(signature) != FileKind::WinMobile) {
        run_.Out("\nError, Invalid WinCE bin file format.");
        result = -1;
    } else {
        const std::uint32_t imageStart = ReadHeaderWords(in).word1;
        // This is D in Rebase: the bytes a record holds beyond one flash block, 0x100 for small
        // pages.
        const std::uint32_t excess = run_.gdwWinMobileRecordLength - run_.pFlashDeviceInfo.blockSize;
        // Besides returning to the old end, this seek is required by C between reading and writing
        // on an update stream.
        if (fseeko(out, static_cast<off_t>(oldSize), SEEK_SET) != 0) {
            run_.Out("\nError, failed to write %s", nucleusName.c_str());
            RestoreTarget(target, nucleusName, oldSize, oldHeader);
            return -1;
        }
        RecordBuffer record(run_.gdwWinMobileRecordLength);
        std::uint32_t number = 0;
        while (!imagetools::AtEnd(in)) {
            record.ReadWholeRecord(in, run_.out);
            ++number;
            const flashimage::RecordHeader &header = record.Header();
            // The header fields only mean something once all of the header has been read.
            const bool headerWhole = record.BytesRead() >= flashimage::RecordHeader::kSize;
            // The end record itself is not appended, and nothing behind it is read.
            if (headerWhole && header.IsEndRecord()) {
                break;
            }
            if (record.BytesRead() < record.TotalSize()) {
                run_.Out("\nError, the WinCE bin file ends inside a record.");
                RestoreTarget(target, nucleusName, oldSize, oldHeader);
                return -1;
            }
            // A zero length would make Rebase divide by zero.
            if (header.length == 0) {
                run_.Out("\nError, WinCE record %u has length 0.", number);
                RestoreTarget(target, nucleusName, oldSize, oldHeader);
                return -1;
            }
            // Only the address changes; length and property are kept, and the record is written
            // back whole.
            record.SetHeader(Rebase(header.address, imageStart, flashStart, excess, header.length),
                             header.length, header.property);
            if (!imagetools::WriteAll(out, record.Raw().data(), record.Raw().size())) {
                run_.Out("\nError, failed to write %s", nucleusName.c_str());
                RestoreTarget(target, nucleusName, oldSize, oldHeader);
                return -1;
            }
            ++winMobileCount;
        }
        // Buffered write errors, such as hitting a file-size limit, surface here, before the
        // header is touched.
        if (std::fflush(out) != 0) {
            run_.Out("\nError, failed to write %s", nucleusName.c_str());
            RestoreTarget(target, nucleusName, oldSize, oldHeader);
            return -1;
        }
    }
    // This is also printed when the WinCE file was refused, with the count unchanged.
    run_.Out("\n%u records convert to NUCLEUS bin file", winMobileCount);
    // With a refused WinCE file the header is still rewritten, but with the counts it already
    // held.
    if (fseeko(out, 0, SEEK_SET) != 0 || !WriteBinHeader(run_, nucleusCount, winMobileCount, out) ||
        !target.Close()) {
        run_.Out("\nError, failed to write %s", nucleusName.c_str());
        RestoreTarget(target, nucleusName, oldSize, oldHeader);
        return -1;
    }
    // A refused WinCE file yields -1 here even though the target ends up unchanged.
    return result;
}

} // namespace vrdn::fexmo

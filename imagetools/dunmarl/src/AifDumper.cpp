/*
 * Splits an AIF image into a main image and, outside single mode, one file per further region. The
 * header and the chain of region headers are read into regions_, sorted by load address and
 * checked, then each region is copied in that order, with zero fill between neighbours where the
 * mode asks for it, and an optional download header whose length word is patched at the end. Every
 * failure writes a report and throws DumpFailure with a number, which Run prints and returns.
 */
#include "AifDumper.h"

#include "imagetools/FileIo.h"
#include "vrdn/formats/ByteOrder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace vrdn::dunmarl {

namespace {

// A failure that ends the run; its report has been written.
struct DumpFailure {
    // Printed as the error line and returned by Run as its result.
    int number;
};

constexpr int kCopyReadError = 102;
constexpr int kCopyWriteError = 111;
constexpr int kMainNotCreated = 198;
constexpr int kAifNotOpened = 208;
constexpr int kHeaderReadError = 220;
constexpr int kRootEntryMemory = 231;
constexpr int kRegionEntryMemory = 263;
constexpr int kRegionHeaderReadError = 274;
constexpr int kRootDataMisplaced = 317;
constexpr int kMainAddressWrite = 340;
constexpr int kMainLengthWrite = 348;
constexpr int kRegionSeek = 373;
constexpr int kRegionNotCreated = 405;
constexpr int kRegionAddressWrite = 419;
constexpr int kRegionSizeWrite = 430;
constexpr int kFillWrite = 464;
constexpr int kMainNotReopened = 493;
constexpr int kMainSeek = 500;
constexpr int kMainLengthPatch = 509;

constexpr std::uint64_t kLengthFieldOffset = 4;
constexpr std::uint64_t kDownloadHeaderSize = 8;
constexpr const char *kUnexpectedEnd = "unexpected end of file";
constexpr const char *kRegionList = "'regions' buffer";
constexpr const char *kPastTheEnd = "region runs past the end of the file";
constexpr const char *kAddressWraps = "region load address and size wrap";
// The fill between two regions is a signed 32-bit difference: a farther
// region is not joined.
constexpr std::uint64_t kLongestFill = 0x7FFFFFFF;

// Used for both words of every download header, in the main image and in region files.
bool WriteWord(std::FILE *file, std::uint32_t value) {
    std::uint8_t bytes[4];
    formats::StoreBe32(bytes, value);
    return imagetools::WriteAll(file, bytes, sizeof(bytes));
}

} // namespace

AifDumper::AifDumper(DunmarlOptions options, std::FILE *out, std::FILE *err)
    : options_(std::move(options)), names_(OutputNames::For(options_.aifPath)), out_(out), err_(err) {}

// Writes "name: text" to the error stream, then throws; it never returns, so callers need nothing
// after it.
void AifDumper::Fail(int number, const std::string &name, const std::string &text) const {
    std::fprintf(err_, "%s: %s\n", name.c_str(), text.c_str());
    throw DumpFailure{number};
}

void AifDumper::FailWithErrno(int number, const std::string &name) const {
    // errno must still hold the failing call's value, so no library call may come between that
    // call and this one.
    Fail(number, name, std::strerror(errno));
}

int AifDumper::Run() {
    try {
        bool notRegular = false;
        // notRegular tells a FIFO or folder at the path apart from a file that could not be opened
        // at all.
        input_ = imagetools::StdioFile::OpenInput(options_.aifPath, "rb", &notRegular);
        if (!input_) {
            // What is not a file reads as no header at all.
            FailWithErrno(notRegular ? kHeaderReadError : kAifNotOpened, options_.aifPath);
        }
        ReadRegions();
        // stable_sort keeps regions with equal load addresses in the order they were read, root
        // first since it is added first.
        std::stable_sort(regions_.begin(), regions_.end(), [](const RegionEntry &a, const RegionEntry &b) {
            return a.loadAddress < b.loadAddress;
        });
        // Runs on the sorted list, so root data must follow root by load address, not merely in
        // the file.
        CheckRootOrder();
        // Only an input that reads as an AIF image replaces an image of that
        // name, and never the input itself.
        if (imagetools::SameFile(names_.mainImage, options_.aifPath)) {
            Fail(kMainNotCreated, names_.mainImage, "the image file would replace the AIF file");
        }
        main_ = imagetools::StdioFile::Open(names_.mainImage, "wb");
        if (!main_) {
            FailWithErrno(kMainNotCreated, names_.mainImage);
        }
        if (options_.downloadHeader) {
            // In single mode the address is the lowest load address after sorting, otherwise the
            // header's image base; the length word starts as 0 and PatchMainLength sets it.
            const std::uint32_t address =
                options_.mode == DumpMode::Single ? regions_.front().loadAddress : header_.imageBase;
            if (!WriteWord(main_.get(), address)) {
                FailWithErrno(kMainAddressWrite, names_.mainImage);
            }
            if (!WriteWord(main_.get(), 0)) {
                FailWithErrno(kMainLengthWrite, names_.mainImage);
            }
        }
        for (std::size_t i = 0; i < regions_.size(); ++i) {
            WriteRegion(i);
        }
        // Runs before the final Close so that the patch write is also reported by it.
        PatchMainLength();
        if (!main_.Close()) {
            FailWithErrno(kCopyWriteError, names_.mainImage);
        }
        return 0;
    } catch (const DumpFailure &failure) {
        // Only this failure adds an explanation before the common line report.
        if (failure.number == kRootDataMisplaced) {
            std::fprintf(
                err_,
                "The %s area is not immediately after %s area.\nCheck the scatter load configuration "
                "file for possible errors.\n",
                kRootDataName, kRootName);
        }
        std::fprintf(out_, "\nError occured at line %d\n", failure.number);
        return failure.number;
    }
}

void AifDumper::ReadRegions() {
    std::array<std::uint8_t, AifHeader::kSize> headerBytes{};
    // A short read is a read error when ferror is set and a truncated file otherwise.
    if (imagetools::ReadSome(input_.get(), headerBytes.data(), headerBytes.size()) != headerBytes.size()) {
        if (std::ferror(input_.get())) {
            FailWithErrno(kHeaderReadError, options_.aifPath);
        }
        Fail(kHeaderReadError, options_.aifPath, kUnexpectedEnd);
    }
    header_ = AifHeader::Decode(headerBytes);
    // An unknown size counts as 0, so a region of nonzero size, or any region at a nonzero offset,
    // then fails the past-the-end check.
    const std::uint64_t fileSize = imagetools::FileSize(options_.aifPath).value_or(0);
    const std::uint64_t rootSize = std::uint64_t{header_.codeSize} + header_.dataSize;
    CheckRegion(kHeaderReadError, AifHeader::kSize, header_.imageBase, rootSize, fileSize);
    AddRegion(kRootEntryMemory,
              {AifHeader::kSize, header_.imageBase, static_cast<std::uint32_t>(rootSize), kRootName});

    // A chain that comes back to a header, or holds more headers than the
    // file has room for, would never end.
    const std::uint64_t mostHeaders = fileSize / RegionHeader::kSize;
    std::set<std::uint32_t> visited;
    for (std::uint32_t offset = header_.firstRegionOffset; offset != 0;) {
        // insert returns false for an offset seen before; more headers than fileSize /
        // RegionHeader::kSize cannot all fit in the file.
        if (!visited.insert(offset).second || visited.size() > mostHeaders) {
            Fail(kRegionHeaderReadError, options_.aifPath, "region header chain loops");
        }
        if (fseeko(input_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
            Fail(kRegionHeaderReadError, options_.aifPath, kUnexpectedEnd);
        }
        std::array<std::uint8_t, RegionHeader::kSize> bytes{};
        if (imagetools::ReadSome(input_.get(), bytes.data(), bytes.size()) != bytes.size()) {
            if (std::ferror(input_.get())) {
                FailWithErrno(kRegionHeaderReadError, options_.aifPath);
            }
            Fail(kRegionHeaderReadError, options_.aifPath, kUnexpectedEnd);
        }
        const RegionHeader region = RegionHeader::Decode(bytes);
        // The data starts right behind its header; the sum is taken in 64 bits so an offset near
        // 2^32 does not wrap.
        const std::uint64_t dataOffset = std::uint64_t{offset} + RegionHeader::kSize;
        CheckRegion(kRegionHeaderReadError, dataOffset, region.loadAddress, region.size, fileSize);
        AddRegion(kRegionEntryMemory, {dataOffset, region.loadAddress, region.size, region.name});
        // A next offset of 0 ends the chain.
        offset = region.nextOffset;
    }
}

void AifDumper::CheckRegion(int failure, std::uint64_t dataOffset, std::uint32_t loadAddress,
                            std::uint64_t size, std::uint64_t fileSize) const {
    // Written as a subtraction so that dataOffset + size cannot overflow: in a 100-byte file, data
    // at 80 of size 30 fails because 80 > 70, while size 20 passes.
    if (size > fileSize || dataOffset > fileSize - size) {
        Fail(failure, options_.aifPath, kPastTheEnd);
    }
    // A region may end exactly at 2^32: 0xFFFFFF00 with size 0x100 passes, with size 0x200 it
    // fails.
    if (loadAddress + size > std::uint64_t{UINT32_MAX} + 1) {
        Fail(failure, options_.aifPath, kAddressWraps);
    }
}

void AifDumper::AddRegion(int failure, RegionEntry entry) {
    try {
        // A failed allocation becomes an ordinary numbered failure instead of leaving Run as an
        // exception.
        regions_.push_back(std::move(entry));
    } catch (const std::bad_alloc &) {
        Fail(failure, kRegionList, std::strerror(ENOMEM));
    }
}

void AifDumper::CheckRootOrder() const {
    // Without any root data region there is no order to check.
    const auto isRootData = [](const RegionEntry &e) { return e.name == kRootDataName; };
    if (std::none_of(regions_.begin(), regions_.end(), isRootData)) {
        return;
    }
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        // Root as the last region, or followed by anything but root data, stops the run.
        if (regions_[i].name == kRootName && (i + 1 == regions_.size() || !isRootData(regions_[i + 1]))) {
            // Thrown without Fail, so nothing is written here; Run's handler prints the
            // explanation.
            throw DumpFailure{kRootDataMisplaced};
        }
    }
}

bool AifDumper::GoesToMainImage(const RegionEntry &entry) const {
    // In single mode every region goes to the main image; otherwise only root and root data do.
    return options_.mode == DumpMode::Single || entry.name == kRootName || entry.name == kRootDataName;
}

void AifDumper::Report(const RegionEntry &entry) const {
    std::fprintf(out_, "\nRegion name:         %s\n", entry.name.c_str());
    if (entry.name == kRootName) {
        std::fprintf(out_, "Image entry point:   %08X\n", header_.entryPoint);
        std::fprintf(out_, "Image code Size:     %08X\n", header_.codeSize);
        std::fprintf(out_, "Image data size:     %08X\n", header_.dataSize);
        std::fprintf(out_, "Image base:          %08X\n", header_.imageBase);
    } else {
        std::fprintf(out_, "Region Size:         %08X\n", entry.size);
        std::fprintf(out_, "Region load address: %08X\n", entry.loadAddress);
    }
}

void AifDumper::WriteRegion(std::size_t index) {
    const RegionEntry &entry = regions_[index];
    // An empty region is neither reported nor written, and no file is created for it.
    if (entry.size == 0) {
        return;
    }
    // Each region is read from its own offset, since the sorted order can differ from the order in
    // the file.
    if (fseeko(input_.get(), static_cast<off_t>(entry.dataOffset), SEEK_SET) != 0) {
        FailWithErrno(kRegionSeek, options_.aifPath);
    }
    Report(entry);
    if (GoesToMainImage(entry)) {
        CopyData(entry, main_.get(), names_.mainImage);
        FillGap(index, main_.get(), names_.mainImage);
        return;
    }
    const std::string name = names_.RegionImage(entry.name);
    // The name comes from the input file, so it is checked before any file is created under it.
    if (!IsPlainRegionName(entry.name)) {
        Fail(kRegionNotCreated, name, "region name is not a plain file name");
    }
    if (imagetools::SameFile(name, options_.aifPath)) {
        Fail(kRegionNotCreated, name, "the image file would replace the AIF file");
    }
    // The name comes from the file: a link or a FIFO planted there must not
    // take the data elsewhere or hold the run.
    imagetools::StdioFile region = imagetools::StdioFile::CreateOutput(name);
    if (!region) {
        FailWithErrno(kRegionNotCreated, name);
    }
    if (options_.downloadHeader) {
        if (!WriteWord(region.get(), entry.loadAddress)) {
            FailWithErrno(kRegionAddressWrite, name);
        }
        if (!WriteWord(region.get(), entry.size)) {
            FailWithErrno(kRegionSizeWrite, name);
        }
    }
    CopyData(entry, region.get(), name);
    FillGap(index, region.get(), name);
    // Close reports write errors still held in the stream buffer; when a failure is thrown first,
    // the destructor closes the file without reporting.
    if (!region.Close()) {
        FailWithErrno(kCopyWriteError, name);
    }
}

void AifDumper::CopyData(const RegionEntry &entry, std::FILE *target, const std::string &targetName) {
    // The buffer is the smaller of region size and kCopyBlockSize: a 3 MiB region is read in three
    // steps of 1 MiB.
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(entry.size, imagetools::kCopyBlockSize));
    std::uint64_t remaining = entry.size;
    while (remaining > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
        const std::size_t got = imagetools::ReadSome(input_.get(), buffer.data(), want);
        // The bytes read are written before the short-read check, so a truncated region still
        // keeps what was there.
        if (!imagetools::WriteAll(target, buffer.data(), got)) {
            FailWithErrno(kCopyWriteError, targetName);
        }
        if (got < want) {
            if (std::ferror(input_.get())) {
                FailWithErrno(kCopyReadError, options_.aifPath);
            }
            return; // a region cut short by the end of the input is copied as far as it goes
        }
        remaining -= got;
    }
}

void AifDumper::FillGap(std::size_t index, std::FILE *target, const std::string &targetName) {
    // Multi mode writes no fill, and the last region has no neighbour to fill up to.
    if (options_.mode == DumpMode::Multi || index + 1 >= regions_.size()) {
        return;
    }
    // In the single image, an empty last region leaves the one before it unfilled.
    if (options_.mode == DumpMode::Single && index + 2 == regions_.size() && regions_.back().size == 0) {
        return;
    }
    // Both regions were checked when read: their ends do not wrap.
    const RegionEntry &entry = regions_[index];
    const std::uint64_t end = std::uint64_t{entry.loadAddress} + entry.size;
    const std::uint64_t next = regions_[index + 1].loadAddress;
    // Overlapping or touching neighbours get nothing; a region at 0x1000 of size 0x100 followed by
    // one at 0x1200 gets 0x100 zero bytes.
    if (next <= end || next - end > kLongestFill) {
        return;
    }
    if (!imagetools::WriteZeros(target, next - end)) {
        FailWithErrno(kFillWrite, targetName);
    }
}

void AifDumper::PatchMainLength() {
    // Taken before any Close: the position after the last write is the image's full size.
    const off_t size = ftello(main_.get());
    if (!options_.downloadHeader) {
        return;
    }
    // Closing first reports any write error of the copy; the file is then reopened for update so
    // the header word can be overwritten in place.
    if (!main_.Close()) {
        FailWithErrno(kCopyWriteError, names_.mainImage);
    }
    main_ = imagetools::StdioFile::Open(names_.mainImage, "rb+");
    if (!main_) {
        FailWithErrno(kMainNotReopened, names_.mainImage);
    }
    if (fseeko(main_.get(), static_cast<off_t>(kLengthFieldOffset), SEEK_SET) != 0) {
        FailWithErrno(kMainSeek, names_.mainImage);
    }
    // The length leaves out the 8-byte header: a 0x208-byte image gets 0x200 written at offset 4.
    const auto length = static_cast<std::uint32_t>(static_cast<std::uint64_t>(size) - kDownloadHeaderSize);
    if (!WriteWord(main_.get(), length)) {
        FailWithErrno(kMainLengthPatch, names_.mainImage);
    }
}

} // namespace vrdn::dunmarl

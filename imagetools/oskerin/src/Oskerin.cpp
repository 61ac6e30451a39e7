/*
 * Oskerin copies an input file to an output file and adds either a checksum tail with a size
 * field, or an 8-byte big-endian header holding a base address and a length, padding the output to
 * 4 bytes where needed. RunOskerin opens the input, refuses sizes above 32 bits, prints the size,
 * and stops there when fewer than three arguments are given. Otherwise ChooseMode reads args[2]
 * and an optional args[3], and Inserter::Run dispatches on the mode. Run stores the input and
 * length that both SizeField and BaseAddress read. SizeField streams exactly the measured length
 * through a SizeFieldWalk, while BaseAddress copies until end of file.
 */
#include "Oskerin.h"

#include "OskerinMode.h"
#include "SizeFieldWalk.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"
#include "vrdn/formats/ByteOrder.h"

#include <limits>

namespace vrdn::oskerin {

namespace {

// The exit status for every failure path.
constexpr int kFailed = 1;
constexpr const char *kUsage = "\nUsage:  Oskerin input output checksum [bootcode] | nandboot | hexaddress";
constexpr std::size_t kBlockSize = 64 * 1024; // even: a word never straddles two blocks
constexpr std::uint64_t kAlignment = 4;
constexpr std::uint64_t kChecksumTail = 2; // 0x00 and the 8-bit complement

// The smallest P of 0 to 3 that makes length + P a multiple of 4.
std::uint64_t PaddingFor(std::uint64_t length) { return (kAlignment - length % kAlignment) % kAlignment; }

class Inserter {
public:
    // Messages go to out_, and both names are used in messages and in the same-file check.
    Inserter(std::FILE *out, std::string inputName, std::string outputName)
        : out_(out), inputName_(std::move(inputName)), outputName_(std::move(outputName)) {}

    int Run(const ModeChoice &choice, std::uint64_t length, std::FILE *input) {
        input_ = input;
        length_ = length;
        if (choice.mode == Mode::BaseAddress) {
            return BaseAddress(choice.baseAddress);
        }
        return SizeField(choice.mode);
    }

private:
    // The same-file check must come before the "wb" open, because that open would truncate the
    // input before it is read.
    bool CreateOutput() {
        if (imagetools::SameFile(outputName_, inputName_)) {
            std::fprintf(out_, "\nOutput file %s is the input file", outputName_.c_str());
            return false;
        }
        output_ = imagetools::StdioFile::Open(outputName_, "wb");
        if (!output_) {
            std::fprintf(out_, "\nCan not create file %s", outputName_.c_str());
            return false;
        }
        return true;
    }

    int WriteFailed() {
        std::fprintf(out_, "\nCan not write file %s", outputName_.c_str());
        return kFailed;
    }

    int ReadFailed() {
        std::fprintf(out_, "\nCan not read file %s", inputName_.c_str());
        return kFailed;
    }

    bool Write(const void *data, std::size_t size) { return imagetools::WriteAll(output_.get(), data, size); }

    // Worked values: with length 0x101 in a non-Bootcode mode, 0x101 + 2 = 0x103, so padding is 1
    // and the size field is 0x104. Bootcode uses no padding and rounds 0x101 up to 0x102.
    int SizeField(Mode mode) {
        const std::uint64_t padding = mode == Mode::Bootcode ? 0 : PaddingFor(length_ + kChecksumTail);
        // The size field holds the output's length.
        const std::uint64_t sizeValue =
            mode == Mode::Bootcode ? length_ + length_ % 2 : length_ + padding + 2;
        if (!CreateOutput()) {
            return kFailed;
        }
        SizeFieldWalk walk(mode, length_, static_cast<std::uint32_t>(sizeValue));
        std::vector<std::uint8_t> block(kBlockSize);
        std::uint64_t remaining = length_;
        // Exactly length_ bytes, measured before reading, are read. A short read ends with
        // ReadFailed, even when it comes from the file shrinking.
        while (remaining > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size()));
            if (imagetools::ReadSome(input_, block.data(), want) != want) {
                return ReadFailed();
            }
            // Feed takes the blocks in input order and returns the bytes to write for each one.
            // Sum and Complement are read only after the last block has been fed.
            const auto &bytes = walk.Feed(block.data(), want);
            if (!Write(bytes.data(), bytes.size())) {
                return WriteFailed();
            }
            remaining -= want;
        }
        // Nandboot prints the sums with two hex digits, while the other modes use four.
        if (mode == Mode::Nandboot) {
            std::fprintf(out_, "  InsertFilesicze 0x64--67");
            std::fprintf(out_, "\t");
            std::fprintf(out_, "  checksum:%2X", walk.Sum());
            std::fprintf(out_, "  complement checksum:%2X", walk.Complement());
        } else {
            std::fprintf(out_, "  checksum: %4X", walk.Sum());
            std::fprintf(out_, "  complement checksum: %4X", walk.Complement());
        }
        std::fprintf(out_, "\t");
        bool written = true;
        // Bootcode appends the complement's high byte and then its low byte. The other modes
        // append padding zeros, then 0x00 and the complement's low byte.
        if (mode == Mode::Bootcode) {
            const std::uint8_t tail[2] = {static_cast<std::uint8_t>(walk.Complement() >> 8),
                                          static_cast<std::uint8_t>(walk.Complement())};
            written = Write(tail, sizeof(tail));
        } else {
            const std::uint8_t tail[2] = {0, static_cast<std::uint8_t>(walk.Complement())};
            written = imagetools::WriteZeros(output_.get(), padding) && Write(tail, sizeof(tail));
        }
        // Close is checked as well, so an error that surfaces only when buffered data is flushed
        // still counts as a write failure.
        if (!written || !output_.Close()) {
            return WriteFailed();
        }
        return 0;
    }

    // The base address is printed before the output is created, so it appears even when creation
    // fails. Worked value: an input of 0x103 bytes gives padding 1 and a header length of 0x104.
    int BaseAddress(std::uint32_t baseAddress) {
        const std::uint64_t padding = PaddingFor(length_);
        std::fprintf(out_, "  baseaddr:%8X", baseAddress);
        std::fprintf(out_, "\t");
        if (!CreateOutput()) {
            return kFailed;
        }
        std::uint8_t header[8];
        formats::StoreBe32(header, baseAddress);
        formats::StoreBe32(header + 4, static_cast<std::uint32_t>(length_ + padding));
        if (!Write(header, sizeof(header))) {
            return WriteFailed();
        }
        std::vector<std::uint8_t> block(imagetools::kCopyBlockSize);
        // A full block keeps the loop going, so a file whose size is a multiple of the block size
        // ends with a read of zero bytes and a write of zero bytes.
        for (;;) {
            const std::size_t got = imagetools::ReadSome(input_, block.data(), block.size());
            if (!Write(block.data(), got)) {
                return WriteFailed();
            }
            if (got < block.size()) {
                break;
            }
        }
        // A short read means either end of file or an error, and ferror tells the two apart.
        if (std::ferror(input_)) {
            return ReadFailed();
        }
        if (!imagetools::WriteZeros(output_.get(), padding) || !output_.Close()) {
            return WriteFailed();
        }
        return 0;
    }

    std::FILE *out_;
    std::string inputName_;
    std::string outputName_;
    std::FILE *input_ = nullptr;
    std::uint64_t length_ = 0;
    imagetools::StdioFile output_;
};

} // namespace

// args[0] is the input, args[1] the output, args[2] the mode, and args[3] is optional.
int RunOskerin(const std::vector<std::string> &args, std::FILE *out) {
    if (args.empty()) {
        std::fprintf(out, "\nCan not open file ");
        return kFailed;
    }
    const std::string &inputName = args[0];
    imagetools::StdioFile input = imagetools::StdioFile::OpenInput(inputName);
    if (!input) {
        std::fprintf(out, "\nCan not open file %s", inputName.c_str());
        return kFailed;
    }
    // If the size cannot be obtained, it is taken as 0.
    const std::uint64_t length = imagetools::FileSize(inputName).value_or(0);
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        std::fprintf(out, "\nFile too large %s", inputName.c_str());
        return kFailed;
    }
    std::fprintf(out, "filesize:%8X\t", static_cast<std::uint32_t>(length));
    // With fewer than three arguments, only the size is reported; no output file is created and
    // the status is 0.
    if (args.size() < 3) {
        std::fprintf(out, "\t\t\t");
        return 0;
    }
    const std::optional<ModeChoice> choice = ChooseMode(args[2], args.size() > 3 ? args[3] : std::string());
    if (!choice) {
        std::fprintf(out, "%s", kUsage);
        return kFailed;
    }
    return Inserter(out, inputName, args[1]).Run(*choice, length, input.get());
}

} // namespace vrdn::oskerin

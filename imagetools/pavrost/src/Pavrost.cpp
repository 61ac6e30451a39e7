/*
 * Splits a delivery file into two outputs: each part in the input is a big-endian 32-bit word
 * count followed by that many 4-byte words, and each output receives its part's count word and
 * words. After the argument count is checked, the input is opened and both output names are
 * compared with it before either output is created. The parts are then copied in turn from the one
 * input stream, so the second count is read right where the first part ends. Each failure stops
 * the run with its own status; bytes after the second part are never read.
 */
#include "Pavrost.h"

#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"
#include "vrdn/formats/ByteOrder.h"

#include <cstdint>

namespace vrdn::pavrost {

namespace {

constexpr int kUsageStatus = 1;
constexpr int kInputStatus = 2;
constexpr int kOutputStatus = 3;
constexpr int kShortInputStatus = 4;
constexpr std::size_t kArgumentCount = 3;
constexpr std::size_t kWordSize = 4;
constexpr std::size_t kWordsPerBlock = 64 * 1024;

enum class CopyResult { Done, WriteFailed, InputEnded };

// Copies `count` whole words; a word the input holds only in part is not copied.
CopyResult CopyWords(std::FILE *in, std::FILE *out, std::uint64_t count) {
    // One block of 64Ki words (256 KiB) is reused for the whole copy, so large counts are copied
    // in pieces.
    std::vector<std::uint8_t> block(kWordsPerBlock * kWordSize);
    while (count > 0) {
        const std::size_t words = static_cast<std::size_t>(std::min<std::uint64_t>(count, kWordsPerBlock));
        const std::size_t got = imagetools::ReadSome(in, block.data(), words * kWordSize);
        // A short read is cut down to whole words; with 9 of 12 bytes left, 8 are written before
        // the end of input is reported.
        const std::size_t whole = got / kWordSize * kWordSize;
        if (!imagetools::WriteAll(out, block.data(), whole)) {
            return CopyResult::WriteFailed;
        }
        if (whole < words * kWordSize) {
            return CopyResult::InputEnded;
        }
        count -= words;
    }
    return CopyResult::Done;
}

} // namespace

int RunPavrost(const std::vector<std::string> &args, std::FILE *out) {
    if (args.size() != kArgumentCount) {
        std::fputs("\n\nPavrost\n", out);
        std::fputs("This application will split an FW delivery bin file into the original two files.\n", out);
        std::fputs("Usage:  Pavrost input_binfilename output1_bin output2_bin\n\n", out);
        return kUsageStatus;
    }
    imagetools::StdioFile input = imagetools::StdioFile::OpenInput(args[0]);
    if (!input) {
        std::fputs("Error: cannot open the input file\n", out);
        return kInputStatus;
    }
    // Both outputs are checked before the first one is created.
    for (std::size_t i = 1; i < kArgumentCount; ++i) {
        if (imagetools::SameFile(args[i], args[0])) {
            std::fprintf(out, "Error: the output file '%s' is the input file\n", args[i].c_str());
            return kOutputStatus;
        }
    }
    for (std::size_t i = 1; i < kArgumentCount; ++i) {
        const std::string &name = args[i];
        imagetools::StdioFile output = imagetools::StdioFile::Open(name, "wb");
        if (!output) {
            input.Close();
            std::fprintf(out, "Error: cannot open the output file '%s'\n", name.c_str());
            return kOutputStatus;
        }
        std::uint8_t countWord[kWordSize];
        // The output was created just above, so input ending here leaves it empty.
        if (imagetools::ReadSome(input.get(), countWord, sizeof(countWord)) != sizeof(countWord)) {
            std::fputs("Error: unexpected end of the input file\n", out);
            return kShortInputStatus;
        }
        const std::uint32_t count = formats::LoadBe32(countWord);
        std::fprintf(out, "  '%s' file size is 0x%x \n", name.c_str(), count);
        // A count with its top bit set is negative: no words follow it.
        const std::uint64_t words = static_cast<std::int32_t>(count) > 0 ? count : 0;
        CopyResult copied = imagetools::WriteAll(output.get(), countWord, sizeof(countWord))
                                ? CopyWords(input.get(), output.get(), words)
                                : CopyResult::WriteFailed;
        // A failed close counts as a write failure; after an earlier write failure Close is not
        // called here, because the result is already decided.
        if (copied != CopyResult::WriteFailed && !output.Close()) {
            copied = CopyResult::WriteFailed;
        }
        if (copied == CopyResult::WriteFailed) {
            std::fprintf(out, "Error: cannot write the output file '%s'\n", name.c_str());
            return kOutputStatus;
        }
        if (copied == CopyResult::InputEnded) {
            std::fputs("Error: unexpected end of the input file\n", out);
            return kShortInputStatus;
        }
    }
    return 0;
}

} // namespace vrdn::pavrost

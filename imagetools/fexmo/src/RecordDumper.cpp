/*
 * Lists record headers of a flash image file. "-r" lists NUCLEUS headers and "-m" lists WinMobile
 * headers, each into a text file; "-i" prints the header words and the first record headers
 * through run_. Every action reads the signature, passes it to getRecordLength, checks the file
 * kind and reads the two header words. "-r" and "-m" then read one whole record at a time into a
 * RecordBuffer sized by the record length getRecordLength set. OpenListing and CloseListing frame
 * the two listing actions.
 */
#include "RecordDumper.h"

#include "HeaderWords.h"
#include "RecordBuffer.h"
#include "WideText.h"
#include "flashimage/ImageFileHeader.h"
#include "flashimage/Signature.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"

namespace vrdn::fexmo {

namespace {

using flashimage::FileKind;

void PrintRecordLine(std::FILE *text, std::uint32_t number, const flashimage::RecordHeader &header) {
    // One listing line per record: its ordinal counted from 1, then the header's address, length
    // and property in hexadecimal.
    std::fprintf(text, "#%u: Addr: 0x%x\tLen: 0x%x\tprop: 0x%x\n", number, header.address, header.length,
                 header.property);
}

// Opens the input and the listing of "-r" and "-m". Gives the exit status
// when the run ends here.
struct Listing {
    imagetools::StdioFile input;
    imagetools::StdioFile output;
    std::string outputName;
};

// A missing input ends with 0 before the output is touched. An output that is also the input gives
// 1 before "w" could truncate it, and a failed output open gives 0. nullopt means both files are
// open and the caller goes on.
std::optional<int> OpenListing(RunState &run, const std::string &inputName, const std::string &outputName,
                               Listing &listing) {
    listing.input = imagetools::StdioFile::OpenInput(inputName);
    if (!listing.input) {
        run.Out("\nError, failed to open the intput %s file", inputName.c_str());
        return 0;
    }
    if (imagetools::SameFile(outputName, inputName)) {
        run.Out("\nError, the output file %s is also an input file.", outputName.c_str());
        return 1;
    }
    listing.output = imagetools::StdioFile::Open(outputName, "w");
    if (!listing.output) {
        run.Out("\nError, failed to open the output file.");
        return 0;
    }
    listing.outputName = outputName;
    return std::nullopt;
}

int CloseListing(RunState &run, Listing &listing) {
    // Closing flushes the listing text, so a failed close is the one error here that gives 1.
    if (!listing.output.Close()) {
        run.Out("\nError, failed to write %s", listing.outputName.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int RecordDumper::DumpNucleusRecordHeaders(const std::wstring &inputPath, const std::wstring &outputPath) {
    const std::string inputName = Narrow(inputPath);
    const std::string outputName = Narrow(outputPath);
    run_.Out("\nDumping the record headers from %s to %s", inputName.c_str(), outputName.c_str());
    Listing listing;
    // status holds a value only when the run must end, and that value is returned as it stands.
    if (const auto status = OpenListing(run_, inputName, outputName, listing)) {
        return *status;
    }
    std::FILE *in = listing.input.get();
    const auto signature = ReadSignature(in);
    // getRecordLength sees the signature before the kind check, so it runs even for a file that is
    // then refused.
    run_.getRecordLength(signature);
    if (!flashimage::IsNucleusKind(flashimage::ClassifySignature(signature))) {
        run_.Out("\nError, Invalid Bin file format.");
        // A wrong kind still closes the listing, leaving an empty text file and status 0 unless
        // the close fails.
        return CloseListing(run_, listing);
    }
    const HeaderWords words = ReadHeaderWords(in);
    run_.Out("\nNUCLEUS record number = 0x%x\nWinMobile record number = 0x%x\n", words.word1, words.word2);
    RecordBuffer record(run_.gdwRecordLengh);
    std::uint32_t number = 0;
    // At most word1 records are read, and fewer if the file ends first. number counts only records
    // actually read, so the ordinals have no gaps.
    for (std::uint32_t i = 0; i < words.word1 && !imagetools::AtEnd(in); ++i) {
        if (record.ReadWholeRecord(in, run_.out)) {
            PrintRecordLine(listing.output.get(), ++number, record.Header());
        }
    }
    return CloseListing(run_, listing);
}

int RecordDumper::DumpWinCeRecordHeaders(const std::wstring &inputPath, const std::wstring &outputPath) {
    const std::string inputName = Narrow(inputPath);
    const std::string outputName = Narrow(outputPath);
    run_.Out("\nDumping the WinCE Bin File record headers from %s to %s:", inputName.c_str(),
             outputName.c_str());
    Listing listing;
    if (const auto status = OpenListing(run_, inputName, outputName, listing)) {
        return *status;
    }
    std::FILE *in = listing.input.get();
    const auto signature = ReadSignature(in);
    run_.getRecordLength(signature);
    if (flashimage::ClassifySignature(signature) != FileKind::WinMobile) {
        run_.Out("\nError, Invalid Bin file format.");
        return CloseListing(run_, listing);
    }
    const HeaderWords words = ReadHeaderWords(in);
    run_.Out("\nImage Addr = 0x%x\nImage Size = 0x%x\n", words.word1, words.word2);
    // The records are sized by the WinMobile record length instead of gdwRecordLengh.
    RecordBuffer record(run_.gdwWinMobileRecordLength);
    // Compared with 0 only: a length that is no multiple of the record size
    // lets the listing run on to the end of the file.
    std::uint32_t remaining = words.word2;
    std::uint32_t number = 0;
    while (!imagetools::AtEnd(in) && remaining != 0) {
        if (record.ReadWholeRecord(in, run_.out)) {
            PrintRecordLine(listing.output.get(), ++number, record.Header());
        }
        // Each pass subtracts a whole record including its 12-byte header. With a data length of
        // 0x800, word2 = 0x1824 ends after three records (3 × 0x80C).
        remaining -= static_cast<std::uint32_t>(record.TotalSize());
    }
    return CloseListing(run_, listing);
}

// Prints through run_ only, and every path ends with 0, error paths included.
int RecordDumper::DumpBinHeader(const std::wstring &inputPath) {
    const std::string inputName = Narrow(inputPath);
    run_.Out("\nDumping the record info %s", inputName.c_str());
    imagetools::StdioFile input = imagetools::StdioFile::OpenInput(inputName);
    if (!input) {
        run_.Out("\nError, failed to open the intput %s file", inputName.c_str());
        return 0;
    }
    const auto signature = ReadSignature(input.get());
    run_.getRecordLength(signature);
    if (!flashimage::IsNucleusKind(flashimage::ClassifySignature(signature))) {
        run_.Out("Error, Invalid signature.");
        return 0;
    }
    const HeaderWords words = ReadHeaderWords(input.get());
    run_.Out("\nNUCLEUS bin record = 0x%x\nWinMobile bin record = 0x%x\n", words.word1, words.word2);
    // The first record header is read from where the two words end.
    const flashimage::RecordHeader first = ReadRecordHeader(input.get());
    run_.Out("\nDump record header:");
    run_.Out("\nAddr: 0x%x", first.address);
    run_.Out("\nLen: 0x%x", first.length);
    run_.Out("\nProp: 0x%x", first.property);
    // Only a non-zero word2 leads here; the seek offset comes from word1 and the first record's
    // length. If the seek fails, a default-constructed header is printed.
    if (words.word2 != 0) {
        const std::uint64_t offset = flashimage::FirstWinMobileRecordOffset(words.word1, first.length);
        flashimage::RecordHeader winMobile;
        if (fseeko(input.get(), static_cast<off_t>(offset), SEEK_SET) == 0) {
            winMobile = ReadRecordHeader(input.get());
        }
        run_.Out("\nDump record header:");
        run_.Out("\nAddr: 0x%x", winMobile.address);
        run_.Out("\nLen: 0x%x", winMobile.length);
        run_.Out("\nProp: 0x%x", winMobile.property);
    }
    return 0;
}

} // namespace vrdn::fexmo

/*
 * Carries out the "-t" action. It checks that the input's signature is a Nucleus kind, reads the
 * two header words, then reads records one by one and writes each record's data into numbered temp
 * image files. A new file is opened whenever the previous one was closed after a short record. The
 * loop stops after word1 records or at end of input; the result is 0, or -1 after an error.
 */
#include "BinSplitter.h"

#include "HeaderWords.h"
#include "RecordBuffer.h"
#include "WideText.h"
#include "flashimage/RecordHeader.h"
#include "flashimage/Signature.h"
#include "imagetools/FileIo.h"
#include "imagetools/StdioFile.h"

#include <algorithm>

namespace vrdn::fexmo {

namespace {
std::string ImageFileName(int counter) {
    char name[32];
    std::snprintf(name, sizeof(name), "temp%d.img", counter);
    return name;
}
} // namespace

int BinSplitter::ConvertBinToImages(const std::wstring &inputPath) {
    const std::string inputName = Narrow(inputPath);
    imagetools::StdioFile input = imagetools::StdioFile::OpenInput(inputName);
    if (!input) {
        return -1;
    }
    std::FILE *in = input.get();
    const auto signature = ReadSignature(in);
    // Runs on the signature before the kind check; the record length used below is read from run_
    // after this call.
    run_.getRecordLength(signature);
    if (!flashimage::IsNucleusKind(flashimage::ClassifySignature(signature))) {
        run_.Out("\nError, invalid bin file format.");
        return -1;
    }
    run_.Out("\nBin File format.");
    const HeaderWords words = ReadHeaderWords(in);
    run_.Out("\nNumber of Nucleus records = 0x%x\number of WM records = 0x%x\n", words.word1, words.word2);

    const std::uint32_t recordLength = run_.gdwRecordLengh;
    RecordBuffer record(recordLength);
    imagetools::StdioFile image;
    std::string imageName;
    int counter = 0;
    std::uint32_t remaining = words.word1;
    while (remaining != 0) {
        // Image files are opened only when needed, so the counter names them temp0.img, temp1.img
        // and so on, in order.
        if (!image) {
            imageName = ImageFileName(counter);
            // Checked before "wb" would truncate the input.
            if (imagetools::SameFile(imageName, inputName)) {
                run_.Out("\nError, the output file %s is also an input file.", imageName.c_str());
                return -1;
            }
            image =
                imagetools::StdioFile::CreateOutput(imageName, "wb", imagetools::StdioFile::AtLink::Replace);
            if (!image) {
                run_.Out("Failed to open %s for writing.\n", imageName.c_str());
                return -1;
            }
            ++counter;
        }
        if (record.ReadWholeRecord(in, run_.out)) {
            --remaining;
            const std::uint32_t length = record.Header().length;
            // Never more than the record holds, nor than the file held of it.
            const std::size_t held = record.BytesRead() > flashimage::RecordHeader::kSize
                                         ? record.BytesRead() - flashimage::RecordHeader::kSize
                                         : 0;
            // For example, a length word of 0x80 with only 0x40 data bytes left in the file writes
            // 0x40 bytes.
            const std::size_t count = std::min<std::size_t>({length, recordLength, held});
            if (!imagetools::WriteAll(image.get(), record.Data().data(), count)) {
                run_.Out("\nError, failed to write %s", imageName.c_str());
                return -1;
            }
            // A record shorter than the record length is the last one in its image file.
            if (length < recordLength && !image.Close()) {
                run_.Out("\nError, failed to write %s", imageName.c_str());
                return -1;
            }
        }
        // End of input stops the loop even if the header promised more records.
        if (imagetools::AtEnd(in)) {
            break;
        }
    }
    if (!image.Close()) {
        run_.Out("\nError, failed to write %s", imageName.c_str());
        return -1;
    }
    return 0;
}

} // namespace vrdn::fexmo

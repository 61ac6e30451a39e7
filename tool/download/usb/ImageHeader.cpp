/*
 * Reads an image file's signature and, for known formats, the two header words after it, and
 * returns the format code. A raw file has no header words; its length is reported instead.
 */
#include "sorvind/usb/ImageHeader.h"

#include <cstdio>
#include <span>

#include "flashimage/ImageFileHeader.h"
#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"

namespace sorvind {

using vrdn::flashimage::FileKind;
using vrdn::flashimage::ImageFileHeader;

int imgReadImageHeader(FILE *file, uint32_t *word1, uint32_t *word2) {
    if (file == nullptr || word1 == nullptr || word2 == nullptr) {
        std::printf("\nimgReadImageHeader: Error, Invalid input argument!");
        return kImageUnreadable;
    }
    *word1 = 0;
    *word2 = 0;
    // The array is sized to the whole header, so the signature and the words after it decode from
    // one array.
    uint8_t bytes[ImageFileHeader::kSize] = {};
    const size_t got = std::fread(bytes, 1, vrdn::flashimage::kSignatureSize, file);
    // Only an empty read fails here. A short signature goes to the classifier as read.
    if (got == 0) {
        std::printf("Error, Unable to read image signature.\r\n");
        return kImageUnreadable;
    }
    const FileKind kind = vrdn::flashimage::ClassifySignature(std::span<const uint8_t>(bytes, got));
    int type = kImagePlain;
    switch (kind) {
    case FileKind::WinMobile:
        UpdaterTrace(2, "WinMobile bin file format\n");
        type = kImageWinMobile;
        break;
    case FileKind::Nucleus:
        UpdaterTrace(2, "Nucles bin file format\n");
        type = kImageNucleus;
        break;
    case FileKind::NucleusFfs:
        UpdaterTrace(4, "Updater: Nucles ffs file format\n");
        type = kImageNucleusFfs;
        break;
    case FileKind::Raw:
        // A raw file is rewound and its whole length is reported in word2, with word1 left at
        // zero.
        std::rewind(file);
        *word2 = static_cast<uint32_t>(GetStreamLength(file));
        return kImagePlain;
    }
    // The rest of the header follows the signature and must be read in full.
    const size_t words = ImageFileHeader::kSize - vrdn::flashimage::kSignatureSize;
    if (std::fread(bytes + vrdn::flashimage::kSignatureSize, 1, words, file) != words) {
        std::printf("Error, Unable to read image start/length\r\n");
        return kImageUnreadable;
    }
    const ImageFileHeader header = *ImageFileHeader::Decode(bytes);
    *word1 = header.word1;
    *word2 = header.word2;
    return type;
}

} // namespace sorvind

/*
 * Tells a file's kind by comparing its first seven bytes exactly with the three signatures, and
 * maps kinds back to signature text. Input that is shorter, or matches none of them, is Raw, so
 * Raw covers both plain images and unrecognized files.
 */
#include "flashimage/Signature.h"

namespace vrdn::flashimage {

FileKind ClassifySignature(std::string_view firstBytes) {
    if (firstBytes.size() < kSignatureSize) {
        return FileKind::Raw;
    }
    const std::string_view signature = firstBytes.substr(0, kSignatureSize);
    if (signature == kWinMobileSignature) {
        return FileKind::WinMobile;
    }
    if (signature == kNucleusSignature) {
        return FileKind::Nucleus;
    }
    if (signature == kNucleusFfsSignature) {
        return FileKind::NucleusFfs;
    }
    return FileKind::Raw;
}

FileKind ClassifySignature(std::span<const std::uint8_t> firstBytes) {
    // Views the same bytes as characters without copying, keeping the size.
    return ClassifySignature(
        std::string_view(reinterpret_cast<const char *>(firstBytes.data()), firstBytes.size()));
}

std::string_view SignatureOf(FileKind kind) {
    switch (kind) {
    case FileKind::WinMobile:
        return kWinMobileSignature;
    case FileKind::Nucleus:
        return kNucleusSignature;
    case FileKind::NucleusFfs:
        return kNucleusFfsSignature;
    case FileKind::Raw:
        break;
    }
    // Raw has no signature, so ImageFileHeader::Make copies nothing for it.
    return {};
}

} // namespace vrdn::flashimage

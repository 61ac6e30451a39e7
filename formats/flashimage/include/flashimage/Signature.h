#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vrdn::flashimage {

// The kind of a file, told by its first seven bytes. Raw: not a flash image
// file at all (a plain image, sent or taken whole).
enum class FileKind {
    Raw,
    WinMobile,  // "B000FF\n": WinMobile (WinCE) bin file
    Nucleus,    // "B100FF\n": RAW NUCLEUS bin file
    NucleusFfs, // "B200FF\n": NUCLEUS FFS bin file
};

inline constexpr std::size_t kSignatureSize = 7;

// The line feed is part of each signature; no NUL follows it in the file.
inline constexpr std::string_view kWinMobileSignature{"B000FF\n", kSignatureSize};
inline constexpr std::string_view kNucleusSignature{"B100FF\n", kSignatureSize};
inline constexpr std::string_view kNucleusFfsSignature{"B200FF\n", kSignatureSize};

// Compares exactly the first seven bytes, case counts. Fewer than seven bytes
// is never a flash image file; bytes beyond the seventh are not looked at.
FileKind ClassifySignature(std::span<const std::uint8_t> firstBytes);
FileKind ClassifySignature(std::string_view firstBytes);

// The seven signature bytes of a kind; empty for Raw.
std::string_view SignatureOf(FileKind kind);

// True for the two kinds whose header words are record counts.
constexpr bool IsNucleusKind(FileKind kind) {
    return kind == FileKind::Nucleus || kind == FileKind::NucleusFfs;
}

} // namespace vrdn::flashimage

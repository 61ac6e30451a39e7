/*
 * Holds one image set's paths and boot-ROM entries. The gpt, variants and key paths come from the
 * static base folder. Boot-ROM files and addresses are looked up by part of an entry's name, and
 * start addresses are read as hexadecimal. Setters refuse over-long paths and pass the text
 * through ForwardSlashes. Two image files can be joined into one new file written beside the
 * first.
 */
#include "kestrant/ImageInfo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileChecks.h"
#include "PathText.h"
#include "vrdn/platform/file.h"

using kestrant::ForwardSlashes;

// Static, so every ImageInfo shares one program path and one base folder.
std::string ImageInfo::sAppPath;
std::string ImageInfo::sBaseFolder;

namespace {

constexpr const char *kGptFile = "gpt.bin";
constexpr const char *kVariantsFolder = "variants";
constexpr const char *kKeySuffix = "_key";
constexpr const char *kPreloaderEntry = "preflash_abi";
constexpr const char *kDownloaderEntry = "preflash_loader";
constexpr const char *kUBootEntry = "preflash_u-boot";
constexpr const char *kLoaderPartition = "loader";

bool ReadWholeFile(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The last component without its extension ("sub/loader.img" -> "loader").
std::string StemOfLastComponent(const std::string &path) {
    const size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

// Removes the extension of the path's last component.
void CutExtension(std::string &path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // The dot counts only within the last component: "a.d/file" keeps its name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
}

} // namespace

ImageInfo::ImageInfo() = default;
ImageInfo::ImageInfo(const ImageInfo &other) = default;
ImageInfo &ImageInfo::operator=(const ImageInfo &other) = default;
ImageInfo::~ImageInfo() = default;

std::string ImageInfo::GetApFullPath() const { return m_szApPath; }

std::string ImageInfo::GetGptPath() const { return ForwardSlashes(sBaseFolder) + "/" + kGptFile; }

// "/data/img/set1" gives "/data/img/variants/set1". A base folder with no slash gives an empty
// text.
std::string ImageInfo::GetVariantsPath() const {
    const std::string base = ForwardSlashes(sBaseFolder);
    const size_t slash = base.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return base.substr(0, slash) + "/" + kVariantsFolder + "/" + base.substr(slash + 1);
}

std::string ImageInfo::GetPublicKey() const {
    return ForwardSlashes(sBaseFolder) + "/" + m_szKeyName + kKeySuffix;
}

const ImageInfo::Descriptor *ImageInfo::FindBootRomEntry(const char *namePart) const {
    for (const Descriptor &entry : m_BootRomList) {
        // Any entry whose name contains namePart matches, and the first match in list order is
        // used.
        if (std::string_view(entry.name).find(namePart) != std::string_view::npos) {
            return &entry;
        }
    }
    return nullptr;
}

std::string ImageInfo::GetPreloader() const {
    const Descriptor *entry = FindBootRomEntry(kPreloaderEntry);
    return entry ? entry->file : std::string();
}

std::string ImageInfo::GetDownloader() const {
    const Descriptor *entry = FindBootRomEntry(kDownloaderEntry);
    return entry ? entry->file : std::string();
}

std::string ImageInfo::GetUBoot() const {
    const Descriptor *entry = FindBootRomEntry(kUBootEntry);
    return entry ? entry->file : std::string();
}

std::string ImageInfo::GetTKPreloader() const {
    for (const Descriptor &partition : m_Parser.partitions) {
        if (std::string_view(partition.name).find(kLoaderPartition) != std::string_view::npos) {
            return partition.file;
        }
    }
    return {};
}

bool ImageInfo::ReadEntryAddress(const char *namePart, uint32_t &field, uint32_t &address,
                                 std::string &text) {
    const Descriptor *entry = FindBootRomEntry(namePart);
    address = 0;
    text = entry ? entry->startAddress : "";
    // Without an entry the result is true with address 0 and an empty text, and field is left as
    // it was.
    if (!entry) {
        return true;
    }
    uint64_t value = 0;
    if (!kestrant::ReadHexNumber(entry->startAddress, value)) {
        // An unreadable number gives false, and field is left as it was.
        return false;
    }
    // Only the low 32 bits of the number are kept: 0x100000010 gives 0x10.
    field = static_cast<uint32_t>(value);
    address = field;
    return true;
}

bool ImageInfo::GetPreloaderAddress(uint32_t &address, std::string &text) {
    return ReadEntryAddress(kPreloaderEntry, m_dwPreloaderAddress, address, text);
}

bool ImageInfo::GetDownloaderAddress(uint32_t &address, std::string &text) {
    return ReadEntryAddress(kDownloaderEntry, m_dwDownloaderAddress, address, text);
}

bool ImageInfo::GetUBootAddress(uint32_t &address, std::string &text) {
    return ReadEntryAddress(kUBootEntry, m_dwDownloaderAddress, address, text);
}

bool ImageInfo::SetApImage(const std::string &path) {
    if (path.size() > kMaxPathLength) {
        return false;
    }
    m_szApPath = ForwardSlashes(path);
    return true;
}

uint64_t ImageInfo::GetApXmlScriptSize() const { return GetFileLength(m_szApPath); }

bool ImageInfo::SetOTPImage(const std::string &path) {
    const std::string text = ForwardSlashes(path);
    // A relative text is joined under the program path. Both the text given and the joined result
    // must fit kMaxPathLength.
    const std::string full = (!text.empty() && text[0] == '/') ? text : ForwardSlashes(sAppPath) + "/" + text;
    if (path.size() > kMaxPathLength || full.size() > kMaxPathLength) {
        return false;
    }
    m_szOtpImage = full;
    return true;
}

std::string ImageInfo::GetOTPImage() const { return m_szOtpImage; }

void ImageInfo::SetOTPImageAddress(uint32_t) {}

uint32_t ImageInfo::GetOTPImageAddress() const { return 0; }

bool ImageInfo::SetPostAction(const std::string &action) {
    if (action.size() > kMaxPostActionLength) {
        return false;
    }
    m_szPostAction = action;
    return true;
}

bool ImageInfo::SetLanguage(const std::string &path) {
    if (path.size() > kMaxPathLength) {
        return false;
    }
    m_szLanguage = ForwardSlashes(path);
    return true;
}

uint64_t ImageInfo::GetFileLength(const std::string &path) {
    std::error_code error;
    // A missing file, anything but a regular file, or an error gives 0, the same as an empty file.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return 0;
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

std::string ImageInfo::GenCombineImage(std::string &file, const std::string &partitionName) {
    for (const Descriptor &partition : m_Parser.partitions) {
        // Partition names are compared ignoring case, and the first match is used.
        if (kestrant::EqualIgnoringCase(partition.name, partitionName)) {
            return CombineImage(file, partition.file);
        }
    }
    return {};
}

std::string ImageInfo::CombineImage(std::string &first, const std::string &second) {
    m_szCombinedImage.clear();
    const uint64_t firstLength = GetFileLength(first);
    const uint64_t secondLength = GetFileLength(second);
    // Either file being missing or empty, or the two together exceeding kMaxCombinedSize, gives an
    // empty result and leaves no combined name set.
    if (firstLength == 0 || secondLength == 0 || firstLength + secondLength > kMaxCombinedSize) {
        return {};
    }
    std::string firstBytes;
    std::string secondBytes;
    // If the bytes read differ from the size found earlier, the file changed in between and the
    // join is refused.
    if (!ReadWholeFile(first, firstBytes) || !ReadWholeFile(second, secondBytes) ||
        firstBytes.size() != firstLength || secondBytes.size() != secondLength) {
        return {};
    }

    // This changes the caller's first. "out/abi.bin" with "sub/loader.img" gives "out/abi_loader",
    // and first becomes "out/abi".
    CutExtension(first);
    const std::string combined = first + "_" + StemOfLastComponent(second);
    // Written to a new file that is renamed over the name, so nothing a link
    // or a second name of the old file leads to is written; a name held by
    // anything but a regular file is refused.
    if (kestrant::HeldByOtherThanFile(combined) ||
        !vrdn::platform::ReplaceFile(combined, firstBytes + secondBytes)) {
        return {};
    }
    m_szCombinedImage = combined;
    return m_szCombinedImage;
}

bool ImageInfo::SecureImage() const {
    std::string preloader;
    std::string key;
    // The key's bytes are compared, never logged.
    if (!ReadWholeFile(GetPreloader(), preloader) || !ReadWholeFile(GetPublicKey(), key) || key.empty()) {
        return false;
    }
    // The key's bytes must appear as one unbroken run somewhere inside the preloader file.
    return std::search(preloader.begin(), preloader.end(), key.begin(), key.end()) != preloader.end();
}

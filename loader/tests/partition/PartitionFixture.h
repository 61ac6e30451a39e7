#pragma once
// What the partition-stage and image-preparation tests stand on: an image
// tree of their own (program folder "app", image folder "P/X", variants file
// "P/variants/X"), the image folder as the current directory, a language
// file with recognisable texts, recorded message boxes, and generators for
// gpt.bin, sparse images and Nucleus bin files.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../LoaderFixture.h"
#include "ImagePreparation.h"
#include "LibraryContext.h"
#include "kestrant/FlashDevice.h"
#include "kestrant/IUserNotifier.h"
#include "kestrant/ImageInfo.h"
#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/testing/SparseImageWriter.h"

namespace kestrant_test {

using Descriptor = FlashDevice::Descriptor;
using Field = Descriptor::Field;

inline uint8_t *At(std::string &bytes, size_t at) { return reinterpret_cast<uint8_t *>(&bytes[at]); }
inline void PutLe32(std::string &bytes, size_t at, uint32_t value) {
    vrdn::formats::StoreLe32(At(bytes, at), value);
}
inline void PutLe64(std::string &bytes, size_t at, uint64_t value) {
    vrdn::formats::StoreLe64(At(bytes, at), value);
}
inline void AppendLe32(std::string &bytes, uint32_t value) {
    bytes.append(4, '\0');
    PutLe32(bytes, bytes.size() - 4, value);
}

// The standard reflected CRC-32, written out bit by bit so it checks the
// library's table-driven one independently.
inline uint32_t BitwiseCrc32(const std::string &bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

struct GptPartition {
    std::string name;
    uint64_t first = 0;
    uint64_t last = 0;
};

// gpt.bin with correct CRCs, or broken in one chosen way.
struct GptImage {
    std::vector<GptPartition> partitions;
    uint32_t headerSize = 92;
    bool wrongHeaderCrc = false;
    bool wrongEntryCrc = false;
    bool wrongSignature = false;
    // Announce this many entries instead of the real count (CRCs made over what is there).
    int64_t announcedCount = -1;
    // Cut the file to this many bytes.
    int64_t cutTo = -1;

    std::string Bytes() const {
        std::string entries(partitions.size() * 128, '\0');
        for (size_t i = 0; i < partitions.size(); ++i) {
            const size_t at = i * 128;
            entries[at] = 1; // a type GUID that is not zero
            PutLe64(entries, at + 32, partitions[i].first);
            PutLe64(entries, at + 40, partitions[i].last);
            for (size_t c = 0; c < partitions[i].name.size() && c < 36; ++c) {
                entries[at + 56 + 2 * c] = partitions[i].name[c];
            }
        }
        std::string bytes(1024, '\0');
        bytes += entries;
        const size_t h = 512;
        std::memcpy(&bytes[h], wrongSignature ? "EFI PARX" : "EFI PART", 8);
        PutLe32(bytes, h + 8, 0x00010000);
        PutLe32(bytes, h + 12, headerSize);
        PutLe64(bytes, h + 24, 1);
        PutLe64(bytes, h + 40, 34);
        PutLe64(bytes, h + 72, 2);
        const uint32_t count = announcedCount >= 0 ? static_cast<uint32_t>(announcedCount)
                                                   : static_cast<uint32_t>(partitions.size());
        PutLe32(bytes, h + 80, count);
        PutLe32(bytes, h + 84, 128);
        PutLe32(bytes, h + 88, BitwiseCrc32(entries) ^ (wrongEntryCrc ? 1u : 0u));
        const size_t covered = std::min<size_t>(headerSize, 512);
        PutLe32(bytes, h + 16, BitwiseCrc32(bytes.substr(h, covered)) ^ (wrongHeaderCrc ? 1u : 0u));
        if (cutTo >= 0) {
            bytes.resize(static_cast<size_t>(cutTo));
        }
        return bytes;
    }
};

// Android sparse images and the raw image each stands for.
using SparseImage = vrdn::formats::testing::SparseImageWriter;

// A "B100FF" Nucleus bin file of count records of 0x100 data bytes each.
inline std::string NucleusBin(uint32_t count, uint32_t firstAddress, unsigned seed) {
    std::string bytes = "B100FF\n";
    AppendLe32(bytes, count);
    AppendLe32(bytes, 0);
    for (uint32_t i = 0; i < count; ++i) {
        AppendLe32(bytes, firstAddress + i * 0x100);
        AppendLe32(bytes, 0x100);
        AppendLe32(bytes, 0);
        bytes += Bytes(0x100, seed + i);
    }
    return bytes;
}

inline Descriptor MakePartition(const std::string &name, const std::string &ops, const std::string &file,
                                const std::string &start = {}, const std::string &size = {}) {
    Descriptor partition;
    EXPECT_TRUE(partition.SetField(Field::Name, name));
    EXPECT_TRUE(partition.SetField(Field::Ops, ops));
    EXPECT_TRUE(partition.SetField(Field::File, file));
    EXPECT_TRUE(partition.SetField(Field::StartAddress, start));
    EXPECT_TRUE(partition.SetField(Field::Size, size));
    return partition;
}

// Message boxes as the user would have seen them: "<title>|<text>".
class BoxRecorder : public IUserNotifier {
public:
    void ShowError(const std::string &title, const std::string &text) override {
        std::lock_guard<std::mutex> guard(mutex_);
        boxes_.push_back(title + "|" + text);
    }
    std::vector<std::string> Boxes() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return boxes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> boxes_;
};

// Texts of the test language file: "T" and the id.
inline std::string Text(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "T%08X", id);
    return text;
}

class ImageTreeTest : public LoaderTest {
protected:
    static constexpr const char *kLanguage = "/lng/test.lng";

    ImageTreeTest()
        : app_(dir_ / "app"), imageFolder_(dir_ / "P" / "X"), variants_(dir_ / "P" / "variants" / "X") {
        std::filesystem::create_directories(app_ / "lng");
        std::filesystem::create_directories(imageFolder_);
        std::filesystem::create_directories(variants_.parent_path());
        char cwd[4096];
        oldCwd_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(::chdir(imageFolder_.c_str()), 0);
        ImageInfo::sAppPath = app_.string();
        ImageInfo::sBaseFolder = imageFolder_.string();
        SetUserNotifier(&boxes_);
        std::string language = "2001==Start\n";
        for (uint32_t id : {0x12000001u, 0x12000002u, 0x12000011u, 0x12000013u, 0x12000014u, 0x12000015u,
                            0x12000016u, 0x12000021u, 0x12000024u}) {
            char line[64];
            std::snprintf(line, sizeof line, "f%x==%s\n", id, Text(id).c_str());
            language += line;
        }
        dir_.WriteFile("app/lng/test.lng", language);
        imageInfo_.SetLanguage(kLanguage);
    }
    ~ImageTreeTest() override {
        SetUserNotifier(nullptr);
        ImageInfo::sAppPath.clear();
        ImageInfo::sBaseFolder.clear();
        EXPECT_EQ(::chdir(oldCwd_.c_str()), 0);
    }

    // A file in the image folder; returns its path.
    std::string Image(const std::string &name, const std::string &bytes) {
        return dir_.WriteFile("P/X/" + name, bytes).string();
    }
    std::string ImagePath(const std::string &name) const { return (imageFolder_ / name).string(); }
    static std::string Read(const std::string &path) { return vrdn::testing::TempDir::ReadFile(path); }
    void Variants(const std::string &text) { dir_.WriteFile("P/variants/X", text); }
    void Gpt(const GptImage &gpt) { Image("gpt.bin", gpt.Bytes()); }
    void Profile(const std::string &partitions, const std::string &options = {}) {
        const std::string xml =
            "<profile name=\"test\" options=\"" + options + "\">\n" + partitions + "</profile>\n";
        imageInfo_.SetApImage(dir_.WriteFile("app/profile/test.xml", xml).string());
    }
    uint64_t Prepare(bool checkFiles = true) {
        return FlashDevice::CalculateTotalImageSizeEx(&imageInfo_, checkFiles);
    }
    // The test's own context: its folders and boxes, and no tool folder but
    // the program folder (simg2img may be installed on the machine).
    kestrant::LibraryContext ProgramFolderOnly() {
        appText_ = app_.string();
        imageText_ = imageFolder_.string();
        return kestrant::LibraryContext(appText_, imageText_, boxes_, nullptr, captions_, {});
    }
    uint64_t PrepareWithProgramFolderOnly() {
        const kestrant::LibraryContext context = ProgramFolderOnly();
        return kestrant::ImagePreparation(context).TotalImageSize(imageInfo_, true);
    }

    const Descriptor *Partition(const std::string &name) const {
        for (const Descriptor &partition : imageInfo_.Parser().partitions) {
            if (name == partition.name) {
                return &partition;
            }
        }
        return nullptr;
    }
    std::vector<std::string> Boxes() const { return boxes_.Boxes(); }
    // "<title>|<text>" of a box of the image preparation.
    static std::string Box(const std::string &text) { return Text(0x12000015) + "|" + text; }

    std::filesystem::path app_;
    std::filesystem::path imageFolder_;
    std::filesystem::path variants_;
    std::string oldCwd_;
    BoxRecorder boxes_;
    ImageInfo imageInfo_;
    std::string appText_;
    std::string imageText_;
    kestrant::LibraryCaptions captions_;
};

} // namespace kestrant_test

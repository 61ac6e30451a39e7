/*
 * Builds a complete demo input on disk. It lays out a partition table, then writes boot ROM
 * images, a raw boot image, two sparse images and a record-based modem image. It then writes a
 * profile, the port settings and a copy of the language file, and returns the paths together with
 * the bytes a phone should hold afterwards. Pattern supplies repeatable data, and Sparse returns
 * both the sparse file and its expanded form. The partition layout computed first decides every
 * address in the result, and any failed write throws from Write.
 */
#include "stationdemo/SampleImageSet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/Crc32.h"
#include "vrdn/formats/testing/SparseImageWriter.h"

namespace vrdn::stationdemo {

namespace {

namespace fs = std::filesystem;
namespace formats = vrdn::formats;

constexpr uint32_t kSector = 512;
constexpr uint32_t kBlock = 4096;
constexpr uint64_t kMiB = 1 << 20;
constexpr uint32_t kGptEntries = 128;
constexpr uint32_t kGptEntrySize = 128;
constexpr uint32_t kGptHeaderSize = 92;
constexpr uint32_t kNucleusRecordData = 4096;
constexpr const char *kImageFolderName = "demo";

struct Partition {
    const char *name;
    uint64_t firstLba;
    uint64_t sectors;
};

// Bytes that differ per image and position, so a misplaced piece shows.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // A xorshift generator seeded from seed, so the same size and seed always give the same bytes;
    // each byte is the low byte of the state after one step.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x);
    }
    return bytes;
}

// Appends v little-endian: 4 becomes 04 00 00 00.
void Put32(std::vector<uint8_t> &out, uint32_t v) {
    uint8_t bytes[4];
    formats::StoreLe32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

// Creates missing folders and replaces any existing file. The stream is checked once after
// writing, so a failed open and a short write both throw.
void Write(const fs::path &path, const std::vector<uint8_t> &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteText(const fs::path &path, const std::string &text) {
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Gpt(const std::vector<Partition> &partitions) {
    // Sector 0 stays zero, the header is in sector 1, and the 128×128-byte entry array starts at
    // sector 2, so the image is 2×512+16384 = 17408 bytes.
    std::vector<uint8_t> image(2 * kSector + kGptEntries * kGptEntrySize, 0);
    uint8_t *entries = image.data() + 2 * kSector;
    for (size_t i = 0; i < partitions.size(); ++i) {
        uint8_t *entry = entries + i * kGptEntrySize;
        entry[0] = 0xA2; // a type, so the entry is in use
        // Byte 16 starts the entry's unique GUID; writing i+1 there keeps the entries distinct.
        entry[16] = static_cast<uint8_t>(i + 1);
        formats::StoreLe64(entry + 32, partitions[i].firstLba);
        // The last LBA is inclusive, hence the minus one: param at 2048 with 128 sectors ends at
        // 2175.
        formats::StoreLe64(entry + 40, partitions[i].firstLba + partitions[i].sectors - 1);
        // The name is stored as UTF-16LE by putting each ASCII character in a low byte; the high
        // bytes stay zero from the initial fill.
        for (size_t c = 0; partitions[i].name[c] != '\0'; ++c) {
            entry[56 + 2 * c] = static_cast<uint8_t>(partitions[i].name[c]);
        }
    }
    uint8_t *header = image.data() + kSector;
    std::memcpy(header, "EFI PART", 8);
    // Revision, header size, this header's LBA (1) and the entry array's LBA (2) go at their GPT
    // offsets; fields that are not written stay zero.
    formats::StoreLe32(header + 8, 0x00010000);
    formats::StoreLe32(header + 12, kGptHeaderSize);
    formats::StoreLe64(header + 24, 1);
    formats::StoreLe64(header + 72, 2);
    formats::StoreLe32(header + 80, kGptEntries);
    formats::StoreLe32(header + 84, kGptEntrySize);
    // The entry CRC is stored first because the header CRC covers offset 88. The header CRC field
    // at 16 is still zero while it is computed, as GPT requires.
    formats::StoreLe32(header + 88, formats::Crc32(entries, kGptEntries * kGptEntrySize));
    formats::StoreLe32(header + 16, formats::Crc32(header, kGptHeaderSize));
    return image;
}

// A sparse image of raw chunks and gaps; raw gets the expanded bytes (gaps
// read as zeros, as simg2img writes them).
std::vector<uint8_t> Sparse(uint32_t blocks, uint32_t seed, std::vector<uint8_t> &raw,
                            std::vector<std::pair<uint64_t, std::vector<uint8_t>>> &rawChunks) {
    formats::testing::SparseImageWriter writer(kBlock);
    uint32_t at = 0;
    // Alternates 16-block raw chunks with 4-block gaps and cuts the last one to fit: 40 blocks
    // give raw 16, gap 4, raw 16, gap 4. Each raw chunk is seeded with seed+i, so no two chunks
    // match.
    for (uint32_t i = 0; at < blocks; ++i) {
        const uint32_t length = std::min<uint32_t>(blocks - at, i % 2 == 0 ? 16 : 4);
        if (i % 2 == 0) {
            const std::vector<uint8_t> data = Pattern(static_cast<size_t>(length) * kBlock, seed + i);
            writer.Raw(std::string_view(reinterpret_cast<const char *>(data.data()), data.size()));
        } else {
            writer.DontCare(length);
        }
        at += length;
    }
    const std::string expanded = writer.Expanded();
    raw.assign(expanded.begin(), expanded.end());
    // Only the raw pieces come back, with their offsets within the image, so expectations built
    // from them skip the gaps.
    for (const auto &piece : writer.RawPieces()) {
        rawChunks.emplace_back(piece.flashOffset, std::vector<uint8_t>(piece.data.begin(), piece.data.end()));
    }
    const std::string bytes = writer.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

SampleImageSet MakeSampleImageSet(const SampleOptions &options) {
    SampleImageSet set;
    set.programFolder = options.root / "program";
    const fs::path images = options.root / "images";
    set.imageFolder = images / kImageFolderName;
    set.variantsFile = images / "variants" / kImageFolderName;
    set.profileName = options.fastboot ? "Demo phone (fastboot)" : "Demo phone";
    // A scale of 0 is treated as 1.
    const uint64_t scale = std::max<uint64_t>(options.scale, 1);

    // Partitions: a reserved one, then the images, each on whole erase units
    // (4 MiB), so erasing them takes erase requests only; sizes in sectors.
    constexpr uint64_t kUnit = 4 * kMiB / kSector;
    const uint64_t systemBlocks = 64 * scale;
    // Round-up division to whole 4 MiB units. With scale 1, the 256 KiB of boot needs one unit,
    // and so do the 64 system blocks of 4 KiB (also 256 KiB).
    const uint64_t bootUnits = (256 * 1024 * scale + 4 * kMiB - 1) / (4 * kMiB);
    const uint64_t systemUnits = (systemBlocks * kBlock + 4 * kMiB - 1) / (4 * kMiB);
    // Images start at sector 8192, after param at 2048. Each following partition starts after the
    // previous one's whole units, so with scale 1 boot, system, ramdisk and modem begin at 8192,
    // 16384, 24576 and 32768.
    const uint64_t bootLba = kUnit;
    const uint64_t systemLba = bootLba + bootUnits * kUnit;
    const uint64_t ramdiskLba = systemLba + systemUnits * kUnit;
    const uint64_t modemLba = ramdiskLba + kUnit;
    const std::vector<Partition> partitions = {
        {"param", 2048, 128},
        {"boot", bootLba, bootUnits * kUnit},
        {"system", systemLba, systemUnits * kUnit},
        {"ramdisk", ramdiskLba, kUnit},
        {"modem", modemLba, kUnit},
    };
    // Byte address of a partition's first sector; an unknown name yields 0.
    auto address = [&](const char *name) {
        for (const Partition &p : partitions) {
            if (std::strcmp(p.name, name) == 0) {
                return p.firstLba * kSector;
            }
        }
        return uint64_t{0};
    };
    Write(set.imageFolder / "gpt.bin", Gpt(partitions));

    // Boot ROM images.
    set.preloaderAddress = 0x00200000;
    set.flashDriverAddress = 0x00300000;
    set.uBootAddress = 0x00400000;
    set.preloader = Pattern(16 * 1024, 1);
    set.flashDriver = Pattern(32 * 1024, 2);
    set.uBoot = Pattern(48 * 1024, 3);
    Write(set.imageFolder / "preloader.bin", set.preloader);
    Write(set.imageFolder / "flashdriver.bin", set.flashDriver);
    Write(set.imageFolder / "u-boot.bin", set.uBoot);
    // These lines repeat the addresses stored in the set above; changing one means changing both.
    WriteText(set.variantsFile, "1[preflash_abi]=preloader.bin=0x00200000+\n"
                                "2[preflash_loader]=flashdriver.bin=0x00300000+\n"
                                "3[preflash_u-boot]=u-boot.bin=0x00400000+\n");

    // A raw boot image, a sparse system image, a sparse ramdisk (converted to
    // raw at "Start") and a Nucleus image of records.
    const std::vector<uint8_t> boot = Pattern(static_cast<size_t>(256 * 1024 * scale), 4);
    Write(set.imageFolder / "boot.img", boot);
    // The boot image is written raw, so the phone must hold it unchanged at the start of the
    // partition.
    set.images.push_back({"boot", address("boot"), boot});

    std::vector<uint8_t> systemRaw;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> systemChunks;
    Write(set.imageFolder / "system.img",
          Sparse(static_cast<uint32_t>(systemBlocks), 5, systemRaw, systemChunks));
    // Each raw chunk becomes its own expectation at the partition address plus its offset. Its
    // bytes are moved out, since systemChunks is not read again.
    for (auto &[offset, bytes] : systemChunks) {
        set.images.push_back({"system", address("system") + offset, std::move(bytes)});
    }

    std::vector<uint8_t> ramdiskRaw;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> ramdiskChunks;
    Write(set.imageFolder / "ramdisk.img", Sparse(40, 6, ramdiskRaw, ramdiskChunks));
    // Unlike system, the ramdisk's expectation is the whole expanded image, with the gaps included
    // as zeros.
    set.images.push_back({"ramdisk", address("ramdisk"), ramdiskRaw});

    set.nucleusRecords = 4;
    // The modem file holds a seven-byte header, the record count and a zero word. Each record then
    // has its load address, its length, a zero word and 4096 pattern bytes, and the records fill
    // consecutive 4096-byte spans of the modem partition.
    std::vector<uint8_t> modem = {'B', '1', '0', '0', 'F', 'F', '\n'};
    Put32(modem, set.nucleusRecords);
    Put32(modem, 0);
    for (unsigned i = 0; i < set.nucleusRecords; ++i) {
        Put32(modem, static_cast<uint32_t>(address("modem") + i * kNucleusRecordData));
        Put32(modem, kNucleusRecordData);
        Put32(modem, 0);
        const std::vector<uint8_t> data = Pattern(kNucleusRecordData, 10 + i);
        modem.insert(modem.end(), data.begin(), data.end());
    }
    Write(set.imageFolder / "modem.bin", modem);

    set.paramAddress = address("param");
    // The param pattern fills the whole 128-sector partition, 65536 bytes.
    set.paramBytes = Pattern(128 * kSector, 7);
    set.imei = "354812345678901";
    // Sums the expanded sizes of boot, system and ramdisk, plus the modem file as written, header
    // included.
    set.imageBytes = boot.size() + systemRaw.size() + ramdiskRaw.size() + modem.size();
    // Matches the profile: only the non-fastboot profile has the param backup, so only it has a
    // restore.
    set.restoreCount = options.fastboot ? 0 : 1;

    // The profile. Fastboot cannot read a partition back: no reserved one there.
    const std::string profileOptions = std::string("-c") + (options.fastboot ? " -fb" : "");
    std::string profile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    profile += "<profile name=\"" + set.profileName + "\" options=\"" + profileOptions + "\">\n";
    if (!options.fastboot) {
        profile += "  <partition name=\"param\" ops=\"b\"/>\n";
    }
    profile += "  <partition name=\"boot\" ops=\"w\" file=\"boot.img\"/>\n"
               "  <partition name=\"system\" ops=\"w\" file=\"system.img\"/>\n"
               "  <partition name=\"ramdisk\" ops=\"w\" file=\"ramdisk.img\"/>\n"
               "  <partition name=\"modem\" ops=\"w\" file=\"modem.bin\"/>\n"
               "  <partition name=\"rpmb_key\" ops=\"w\" value=\"key\"/>\n";
    // A fastboot phone cannot tell a buffer download from a file download:
    // the IMEI (sent from a buffer) goes to flash-loader phones only.
    if (!options.fastboot) {
        profile += "  <partition name=\"rpmb_imei\" ops=\"w\" value=\"" + set.imei + "\"/>\n";
    }
    profile += "</profile>\n";
    WriteText(set.programFolder / "profile" / "demo.xml", profile);

    // The settings and the language.
    std::string ini;
    // One section per slot: DIAG1..DIAG9 get consecutive ports from firstPort, 11..19 by default.
    for (int slot = 0; slot < 9; ++slot) {
        ini +=
            "[DIAG" + std::to_string(slot + 1) + "]\nPORT=" + std::to_string(options.firstPort + slot) + "\n";
    }
    ini += "[Image]\nPATH=" + set.imageFolder.string() + "\nAP=/profile/demo.xml\n";
    ini +=
        "[Default]\nPostDownload=" + std::to_string(options.postDownload) + "\nlanguage=/lng/English.lng\n";
    ini += "[OTP]\nNormal2Secure=False\n";
    ini += "[Logger]\nLevel=" + std::to_string(options.logLevel) + "\n";
    WriteText(set.programFolder / "PortSettings.ini", ini);
    fs::create_directories(set.programFolder / "lng");
    // Without a language file, the lng folder stays empty.
    if (!options.languageFile.empty()) {
        fs::copy_file(options.languageFile, set.programFolder / "lng" / "English.lng",
                      fs::copy_options::overwrite_existing);
    }
    return set;
}

} // namespace vrdn::stationdemo

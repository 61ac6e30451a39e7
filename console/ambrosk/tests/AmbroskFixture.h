#pragma once
// Ambrosk copied into a program tree of its own with Carvolt and Nimrel, a
// phone of the USB code set on COM5 with a table record in its memory, and
// runs of the program with answers on its standard input.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConsolePhone.h"
#include "phonesim/UsbCodePhone.h"
#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/ProgramTree.h"
#include "vrdn/testing/TempDir.h"

namespace ambrosk_test {

using Bytes = std::vector<uint8_t>;

constexpr int kFailed = 255; // -1 as an exit status
constexpr uint32_t kTableAddress = 0x07C00000;

inline void PutLe32(Bytes &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
inline uint32_t GetLe32(const Bytes &bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

struct Entry {
    std::string name;
    uint32_t start;
    uint32_t length;
    uint32_t attributes = 0;
    uint32_t written = 0;
};

// The 1552-byte record laid out by hand: signature CE FA BE BA, two counts,
// the command-line length, the command line, 16 entries of 32 bytes.
inline Bytes TableRecord(const std::vector<Entry> &entries, const std::string &cmdline, int countCopy = -1,
                         uint32_t signature = 0xBABEFACE, int length = -1) {
    Bytes bytes(1552, 0);
    PutLe32(bytes, 0, signature);
    PutLe32(bytes, 4, static_cast<uint32_t>(entries.size()));
    PutLe32(bytes, 8,
            countCopy < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(countCopy));
    PutLe32(bytes, 12,
            length < 0 ? static_cast<uint32_t>(std::min<size_t>(cmdline.size() + 1, 1024)) : length);
    std::copy_n(cmdline.begin(), std::min<size_t>(cmdline.size(), 1024), bytes.begin() + 16);
    for (size_t i = 0; i < entries.size() && i < 16; ++i) {
        const size_t at = 1040 + 32 * i;
        std::copy_n(entries[i].name.begin(), std::min<size_t>(entries[i].name.size(), 16),
                    bytes.begin() + at);
        PutLe32(bytes, at + 16, entries[i].start);
        PutLe32(bytes, at + 20, entries[i].length);
        PutLe32(bytes, at + 24, entries[i].attributes);
        PutLe32(bytes, at + 28, entries[i].written);
    }
    return bytes;
}

// The record with 2048 - 1552 zeros behind it, as the phone stores it.
inline Bytes Exchange(Bytes record) {
    record.resize(2048, 0);
    return record;
}

inline const std::string kHead = "console=ttyS0,115200n8 mem=234M root=/dev/ram0 rw mtdparts=vdx_umi-nand:";
inline const std::string kDefault =
    kHead +
    "512K@16384K(bootloader)ro,512K@16896K(systemdata),2M@17M(kpanic),5M@19M(boot)ro,100M@42M(system),"
    "70M@142M(cache),-(userdata)rw";
// The default table with 512 MiB of flash.
inline std::vector<Entry> DefaultEntries() {
    return {{"bootloader", 0x01000000, 0x80000, 1}, {"systemdata", 0x01080000, 0x80000},
            {"kpanic", 0x01100000, 0x200000},       {"boot", 0x01300000, 0x500000, 1},
            {"system", 0x02A00000, 0x6400000},      {"cache", 0x08E00000, 0x4600000},
            {"userdata", 0x0D400000, 0x12C00000}};
}

// Flash information: page 2048, 64 pages a block, blocks of 128 KiB.
inline Bytes FlashInfo(uint32_t blockSize = 0x20000, uint32_t blockCount = 0x1000) {
    Bytes info(24, 0);
    PutLe32(info, 0, 2048);
    PutLe32(info, 4, 64);
    PutLe32(info, 8, blockSize);
    PutLe32(info, 12, blockCount);
    PutLe32(info, 16, 64);
    PutLe32(info, 20, 17);
    return info;
}

class AmbroskTest : public ::testing::Test {
protected:
    // The phone of the USB code set (512 MiB unless flashInfo says other),
    // with table (none: erased flash) at 0x07C00000.
    void StartPhone(const Bytes &table = {}, Bytes flashInfo = FlashInfo()) {
        vrdn::phonesim::UsbCodeSettings settings;
        settings.blockCount = 0x1000;
        settings.flashInfo = std::move(flashInfo);
        phone_ = std::make_shared<vrdn::phonesim::UsbCodePhone>(settings);
        if (!table.empty()) {
            phone_->WriteMemory(kTableAddress, Exchange(table));
        }
        console_ = std::make_unique<vrdn::console::testing::ConsolePhone>(phone_);
    }

    // The tree: bin/ambrosk, lib/ with the platform, Carvolt and Nimrel
    // (each replaced by the given file, or left out when empty).
    std::filesystem::path Tree(const std::string &carvolt = CARVOLT_LIBRARY,
                               const std::string &nimrel = NIMREL_LIBRARY) {
        tree_ = std::make_unique<vrdn::testing::ProgramTree>(root_.Path());
        tree_->AddLibrary(vrdn::testing::PlatformLibraryPath());
        if (!carvolt.empty()) {
            std::filesystem::copy_file(carvolt, tree_->Lib() / "libcarvolt.so",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        if (!nimrel.empty()) {
            std::filesystem::copy_file(nimrel, tree_->Lib() / "libnimrel.so",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        program_ = tree_->AddProgram(AMBROSK_PROGRAM);
        return program_;
    }

    // A run that outlives limit is killed (timedOut), so a hang fails the case.
    vrdn::testing::ProgramResult Run(const std::vector<std::string> &args, const std::string &input = "",
                                     const std::filesystem::path &comDir = {},
                                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        if (!tree_) {
            Tree();
        }
        vrdn::testing::RunOptions options;
        options.env = {{"VRDN_COM_DIR", comDir.empty() ? console_->ComDir().string() : comDir.string()},
                       {"VRDN_TEST_UNIT_MS", "20"}};
        options.input = input;
        options.folder = console_->Folder();
        options.limit = limit;
        return vrdn::testing::RunProgram(program_, args, options);
    }

    // A file in the program's working folder.
    std::string File(const std::string &name, const std::string &text) {
        return console_->WriteFile(name, Bytes(text.begin(), text.end()));
    }

    // The table in the phone's memory at address.
    Bytes PhoneTable(uint32_t address = kTableAddress) const { return phone_->ReadMemory(address, 2048); }

    // The phone found no fault and took the table back at most as expected.
    void ExpectWrittenBack(int times, uint32_t address = kTableAddress) {
        EXPECT_TRUE(phone_->WaitForRequest(std::chrono::seconds(5)));
        EXPECT_TRUE(phone_->Violations().empty()) << phone_->Violations().front();
        int count = 0;
        for (const auto &transfer : phone_->Transfers()) {
            if (transfer.flags == 7 && transfer.param1 == address && transfer.param2 == 2048) {
                ++count;
            }
        }
        EXPECT_EQ(count, times);
    }

    vrdn::testing::TempDir root_;
    std::unique_ptr<vrdn::testing::ProgramTree> tree_;
    std::filesystem::path program_;
    std::shared_ptr<vrdn::phonesim::UsbCodePhone> phone_;
    std::unique_ptr<vrdn::console::testing::ConsolePhone> console_;
};

} // namespace ambrosk_test

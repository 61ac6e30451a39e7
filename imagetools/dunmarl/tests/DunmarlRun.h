/*
 * Helpers for the dunmarl tests. RunDunmarl runs the program inside a temporary folder. Read,
 * Zeros, Word and FilesIn build and check file contents. RootReport and RegionReport format the
 * report blocks the program is expected to print for the root and for each other region.
 */
#pragma once
#include "AifBuilder.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

#include <set>
#include <string>
#include <vector>

namespace vrdn::dunmarl::testing {

using vrdn::testing::ProgramResult;
using vrdn::testing::TempDir;

inline ProgramResult RunDunmarl(const TempDir &dir, const std::vector<std::string> &args,
                                vrdn::testing::RunOptions options = {}) {
    // Any folder the caller set is overridden, so relative input and output names resolve inside
    // dir.
    options.folder = dir.Path();
    return vrdn::testing::RunProgram(VRDN_DUNMARL_PROGRAM, args, options);
}

inline std::string Read(const std::filesystem::path &path) { return TempDir::ReadFile(path); }

inline std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// Big-endian: Word(0x800) gives the bytes 00 00 08 00.
inline std::string Word(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return std::string(bytes, 4);
}

inline std::set<std::string> FilesIn(const TempDir &dir) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Each block starts with a newline, and all four root values print as eight uppercase hex digits.
inline std::string RootReport(const AifBuilder &aif, const std::string &name = "ROOT") {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\nRegion name:         %s\nImage entry point:   %08X\nImage code Size:     %08X\n"
                  "Image data size:     %08X\nImage base:          %08X\n",
                  name.c_str(), aif.entryPoint, aif.codeSize, aif.dataSize, aif.imageBase);
    return text;
}

inline std::string RegionReport(const std::string &name, std::uint32_t size, std::uint32_t load) {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\nRegion name:         %s\nRegion Size:         %08X\nRegion load address: %08X\n",
                  name.c_str(), size, load);
    return text;
}

} // namespace vrdn::dunmarl::testing

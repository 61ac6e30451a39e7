/*
 * Helpers that the fexmo tests share: run the built program inside a temporary folder, read files
 * back, and view a string's bytes as unsigned bytes. NucleusRecords parses an image file
 * independently of the program under test. It decodes the file header for the NUCLEUS record
 * count, then walks the records at a fixed stride, so the result can be compared with what the
 * program wrote.
 */
#pragma once
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrdn::fexmo::testing {

using vrdn::testing::ProgramResult;
using vrdn::testing::TempDir;

// Runs the built fexmo in `dir`.
inline ProgramResult RunFexmo(const TempDir &dir, const std::vector<std::string> &args,
                              vrdn::testing::RunOptions options = {}) {
    // The program runs in the test's own folder, so relative names in `args` and the Fexmo.log the
    // program leaves resolve inside `dir`.
    options.folder = dir.Path();
    return vrdn::testing::RunProgram(VRDN_FEXMO_PROGRAM, args, options);
}

inline std::string Read(const std::filesystem::path &path) { return TempDir::ReadFile(path); }

// The pointer aims into `text`'s own buffer, so it is valid only while `text` lives and is not
// modified; `offset` is not checked against the size.
inline const std::uint8_t *Bytes(const std::string &text, std::size_t offset = 0) {
    return reinterpret_cast<const std::uint8_t *>(text.data()) + offset;
}

// A record of a flash image file as read back.
struct ReadRecord {
    flashimage::RecordHeader header;
    std::string data;
};

// Reads the NUCLEUS records of a file as the format defines them: each one
// 12 + recordLength bytes.
inline std::vector<ReadRecord> NucleusRecords(const std::string &file, std::uint32_t recordLength) {
    std::vector<ReadRecord> records;
    // Decode sees the whole file, so a file shorter than the header or one with a bad header gives
    // no value.
    const auto header =
        flashimage::ImageFileHeader::Decode(std::span<const std::uint8_t>(Bytes(file), file.size()));
    // An undecodable header yields an empty list rather than a failure, so callers cannot tell it
    // apart from a file with zero records.
    if (!header) {
        return records;
    }
    std::size_t offset = flashimage::ImageFileHeader::kSize;
    for (std::uint32_t i = 0; i < header->NucleusRecordCount(); ++i) {
        // A record header cut off by the end of the file ends the walk early, so fewer records
        // than the header's count can come back.
        if (offset + flashimage::RecordHeader::kSize > file.size()) {
            break;
        }
        ReadRecord record;
        // Decode is handed exactly kSize bytes, which the check above guarantees are present, and
        // its result is used without testing it.
        record.header = *flashimage::RecordHeader::Decode(
            std::span<const std::uint8_t>(Bytes(file, offset), flashimage::RecordHeader::kSize));
        // substr clamps at the end of the file, so the last record's data can be shorter than
        // `recordLength`.
        record.data = file.substr(offset + flashimage::RecordHeader::kSize, recordLength);
        records.push_back(record);
        // The stride is fixed and ignores the length field in each record header; with
        // recordLength 0x4000, records start at offsets 15, 15 + 12 + 0x4000 = 16411, and so on.
        offset += flashimage::RecordHeader::kSize + recordLength;
    }
    return records;
}

} // namespace vrdn::fexmo::testing

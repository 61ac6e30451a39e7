#pragma once
// The partition table image "gpt.bin" as the image preparation reads it: the
// file read in pieces for the table reader of the formats library.

#include <cstdint>
#include <string>
#include <vector>

#include "vrdn/formats/GptTable.h"

namespace kestrant {

class GptFile {
public:
    // Reads and checks the file; false for a file that cannot be read, a
    // wrong signature or CRC, or bounds the file cannot hold.
    bool Read(const std::string &path);

    const std::vector<vrdn::formats::GptEntry> &Entries() const { return m_Table.Entries(); }
    uint64_t FileLength() const { return m_FileLength; }

private:
    vrdn::formats::GptTable m_Table;
    uint64_t m_FileLength = 0;
};

} // namespace kestrant

#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rfcal {

// A calibration file open for reading. Only regular files open: a directory,
// a FIFO or a device is refused like a missing file, and opening never blocks.
class CalibInputFile {
public:
    CalibInputFile() = default;
    ~CalibInputFile();
    CalibInputFile(const CalibInputFile &) = delete;
    CalibInputFile &operator=(const CalibInputFile &) = delete;

    bool Open(const std::string &path);
    // Reads from the current position until the end of the file or until the
    // buffer is full; nullopt on a read error.
    std::optional<std::size_t> ReadUpTo(std::span<std::uint8_t> buffer);

private:
    int fd_ = -1;
};

} // namespace rfcal

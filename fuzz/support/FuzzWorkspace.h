#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vrdn::fuzz {

// The one temp folder of a harness process (also its current folder), with what the harnesses share:
// every file written there is capped in size (a write past the cap fails
// with EFBIG instead of filling the disk), and standard streams of the code
// under test go to a sink.
class FuzzWorkspace {
public:
    static constexpr std::uint64_t kFileSizeCap = 16 * 1024 * 1024;

    // Created at first use; removed at exit.
    static FuzzWorkspace &Get();

    const std::filesystem::path &Folder() const { return folder_; }
    // Writes `size` bytes as `name` in the folder and gives its path.
    std::string WriteFile(const std::string &name, const std::uint8_t *data, std::size_t size) const;
    std::string WriteFile(const std::string &name, const std::vector<std::uint8_t> &bytes) const {
        return WriteFile(name, bytes.data(), bytes.size());
    }
    // Removes everything in the folder except the names listed in `keep`.
    void Clear(std::initializer_list<const char *> keep = {}) const;
    // A stream that drops what is written to it.
    std::FILE *Sink() const { return sink_; }

private:
    FuzzWorkspace();
    std::filesystem::path folder_;
    std::FILE *sink_ = nullptr;
};

} // namespace vrdn::fuzz

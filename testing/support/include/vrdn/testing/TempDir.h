#pragma once
#include <filesystem>
#include <string>

namespace vrdn::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

    // Writes bytes to a file below the folder (parents created) and returns its path.
    std::filesystem::path WriteFile(const std::string &name, const std::string &bytes) const;
    // Reads a whole file; empty when missing.
    static std::string ReadFile(const std::filesystem::path &file);

private:
    std::filesystem::path path_;
};

} // namespace vrdn::testing

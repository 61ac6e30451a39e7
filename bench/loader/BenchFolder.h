#pragma once
// The benchmark's own folder, COM folder and ini file, removed at the end.

#include <filesystem>
#include <string>

namespace bench {

class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    std::filesystem::path ComDir() const { return path_ / "com"; }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string &name, const std::string &bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace bench

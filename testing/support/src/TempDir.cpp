/*
 * Creates a uniquely named folder under TMPDIR, or under /tmp when that is unset or empty. The
 * folder and everything in it are removed on destruction. Whole files are written and read in it.
 */
#include "vrdn/testing/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vrdn::testing {

TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vrdn-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place, so pattern then holds the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::WriteFile(const std::string &name, const std::string &bytes) const {
    std::filesystem::path file = path_ / name;
    // Names may hold folders, such as src/prog; these are created first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string TempDir::ReadFile(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vrdn::testing

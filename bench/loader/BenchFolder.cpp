/*
 * Gives each benchmark object a private temp folder with com and state subfolders. The constructor
 * also points the port library's COM folder, state folder and ini path environment variables into
 * it. Write stores files there, and the destructor deletes the whole tree.
 */
#include "BenchFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bench {

BenchFolder::BenchFolder() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrant-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so path_ holds the folder's real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
    std::filesystem::create_directories(ComDir());
    std::filesystem::create_directories(path_ / "state");
    // The port library reads its settings from here, not from beside the program.
    setenv("VRDN_COM_DIR", ComDir().c_str(), 1);
    // These setenv calls overwrite earlier values and affect the whole process, so the last
    // BenchFolder created wins.
    setenv("VRDN_STATE_DIR", (path_ / "state").c_str(), 1);
    setenv("VRDN_PROGRAM_INI", (path_ / "bench.ini").c_str(), 1);
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    // Deletion errors are swallowed, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::string BenchFolder::Write(const std::string &name, const std::string &bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also leaves the stream failed, so this single check covers both
    // open and write errors.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

} // namespace bench

// Runs a harness once over every file of the folders (or files) given: the
// seed corpus and the saved regression inputs, without a fuzzing engine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {
// Lists the regular files directly inside a folder (not its subfolders), or the path itself when
// it is a regular file; anything else, a missing path included, gives nothing.
std::vector<std::filesystem::path> Inputs(const std::filesystem::path &place) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(place)) {
        for (const auto &entry : std::filesystem::directory_iterator(place)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    } else if (std::filesystem::is_regular_file(place)) {
        files.push_back(place);
    }
    // Sorted so that every replay runs the inputs in the same order.
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

int main(int argc, char **argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path &file : Inputs(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::fprintf(stderr, "replay: %zu inputs, no finding\n", count);
    // Exits with 1 when no input was found at all, so a wrong or empty path does not pass as a
    // clean replay.
    return count > 0 ? 0 : 1;
}

// bench_station: how long nine phones take next to one.
//
//   bench_station [--rate BYTES_PER_SECOND] [--scale N] [--short]
//
// Both runs use the same image set and the same paced line rate, so the ratio
// measures the station's parallelism, not the machine's cores. The boot ROM's
// one-second pauses are taken one phone at a time, so one phone's run is made
// long enough (about half a minute) for them not to dominate. "--short" flashes
// nine phones once, fast and small, as a smoke run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchStation.h"
#include "stationdemo/SampleImageSet.h"
#include "vrdn/platform/clock.h"

namespace {

constexpr uint64_t kDefaultRate = 256 * 1024;
constexpr uint64_t kDefaultScale = 20;
constexpr double kAllowedRatio = 1.3;

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-station.XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

int main(int argc, char **argv) {
    uint64_t rate = kDefaultRate;
    uint64_t scale = kDefaultScale;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--short") {
            smoke = true;
        } else if (flag == "--rate" && i + 1 < argc) {
            rate = std::strtoull(argv[++i], nullptr, 10);
        } else if (flag == "--scale" && i + 1 < argc) {
            scale = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fputs("usage: bench_station [--rate BYTES_PER_SECOND] [--scale N] [--short]\n", stderr);
            return 2;
        }
    }
    TempFolder work;
    const std::filesystem::path comDir = work.path / "com";
    std::filesystem::create_directories(comDir);
    std::filesystem::create_directories(work.path / "state");
    setenv("VRDN_COM_DIR", comDir.c_str(), 1);
    setenv("VRDN_STATE_DIR", (work.path / "state").c_str(), 1);
    setenv("VRDN_PROGRAM_INI", (work.path / "bench.ini").c_str(), 1);

    vrdn::stationdemo::SampleOptions options;
    options.root = work.path / "sample";
    options.languageFile = TARROWIN_LANGUAGE_FILE;
    options.scale = smoke ? 1 : scale;
    options.logLevel = 0;
    const vrdn::stationdemo::SampleImageSet set = vrdn::stationdemo::MakeSampleImageSet(options);

    bench::StationRun run;
    run.programFolder = set.programFolder;
    run.comDir = comDir;
    run.bytesPerSecond = smoke ? 0 : rate;
    run.paramAddress = set.paramAddress;
    run.paramBytes = set.paramBytes;
    if (smoke) {
        const bench::StationResult nine = bench::RunStation(run);
        std::printf("nine phones: %.1f s%s%s\n", nine.elapsed.count(),
                    nine.allDone ? "" : ", not all done: ", nine.failure.c_str());
        return nine.allDone ? 0 : 1;
    }

    std::printf("image set: %.1f MiB per phone, line rate %.0f KiB/s\n",
                static_cast<double>(set.imageBytes) / (1 << 20), static_cast<double>(rate) / 1024);
    run.phones = 1;
    const bench::StationResult one = bench::RunStation(run);
    std::printf("one phone:   %.1f s%s%s\n", one.elapsed.count(),
                one.allDone ? "" : ", failed: ", one.failure.c_str());
    run.phones = 9;
    const bench::StationResult nine = bench::RunStation(run);
    std::printf("nine phones: %.1f s%s%s\n", nine.elapsed.count(),
                nine.allDone ? "" : ", failed: ", nine.failure.c_str());
    if (!one.allDone || !nine.allDone) {
        return 1;
    }
    const double ratio = nine.elapsed.count() / one.elapsed.count();
    std::printf("ratio: %.2f (at most %.1f wanted): %s\n", ratio, kAllowedRatio,
                ratio <= kAllowedRatio ? "met" : "NOT met");
    return ratio <= kAllowedRatio ? 0 : 1;
}

// Times `fexmo -c` (default geometry) on images totalling 256 MiB against a
// plain read/write copy of the same bytes into one file, in one temp folder
// (one file system, no fsync); both run as programs of their own. One untimed pass of each first, then the
// median of alternating runs. Target: Fexmo at most 1.5 times the copy.
// Also prints Fexmo's peak resident memory for the full input and for a
// sixteenth of it: one record at a time means it must not grow.
//
//   bench_imagetools [--short] [--runs N]
//
// --short: 16 MiB, one run, figures printed but not judged (smoke test).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "vrdn/testing/ProgramRun.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kFullTotal = 256 * kMiB;
constexpr std::size_t kShortTotal = 16 * kMiB;
constexpr int kImageCount = 16;
constexpr int kDefaultRuns = 5;
constexpr double kTargetRatio = 1.5;
constexpr long kRssGrowthAllowanceKiB = 4 * 1024;
constexpr std::size_t kCopyBuffer = kMiB;
constexpr const char *kCopyOption = "--copy-into";

// A run of a program: wall and CPU seconds, peak resident memory, status.
using ChildRun = vrdn::testing::ProgramResult;
constexpr auto kRunLimit = std::chrono::minutes(10);

class TempFolder {
public:
    TempFolder() {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vrdn-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `count` images of `size` bytes each and the list that places them
// back to back.
std::vector<std::filesystem::path> MakeImages(const std::filesystem::path &folder,
                                              const std::string &listName, int count, std::size_t size) {
    std::vector<std::filesystem::path> images;
    std::vector<unsigned char> block(kMiB);
    std::string list;
    for (int k = 0; k < count; ++k) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<unsigned char>((i * 7 + static_cast<std::size_t>(k)) & 0xFF);
        }
        const auto path = folder / (listName + "-image" + std::to_string(k) + ".bin");
        std::FILE *file = std::fopen(path.c_str(), "wb");
        for (std::size_t done = 0; file && done < size; done += block.size()) {
            std::fwrite(block.data(), 1, std::min(block.size(), size - done), file);
        }
        if (!file || std::fclose(file) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(2);
        }
        char line[256];
        std::snprintf(line, sizeof(line), "%s 0x%zx\n", path.filename().c_str(),
                      static_cast<std::size_t>(k) * size);
        list += line;
        images.push_back(path);
    }
    std::FILE *file = std::fopen((folder / listName).c_str(), "w");
    if (!file || std::fputs(list.c_str(), file) < 0 || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write the list\n");
        std::exit(2);
    }
    return images;
}

ChildRun RunFexmo(const std::filesystem::path &folder, const std::string &list, const std::string &output) {
    return vrdn::testing::RunProgram(VRDN_FEXMO_PROGRAM, {"-c", list, output},
                                     {.folder = folder, .limit = kRunLimit});
}

// The baseline: the same bytes read and written with a 1 MiB buffer. It runs
// as a program of its own (this one, started again), so that both sides pay
// for starting a process.
int CopyMain(const char *output, const std::vector<const char *> &images) {
    std::vector<char> buffer(kCopyBuffer);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        std::perror("copy output");
        return 2;
    }
    for (const char *image : images) {
        const int in = open(image, O_RDONLY);
        ssize_t got = 0;
        while (in >= 0 && (got = read(in, buffer.data(), buffer.size())) > 0) {
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
                if (put <= 0) {
                    std::perror("copy write");
                    return 2;
                }
                done += put;
            }
        }
        if (in < 0 || got < 0) {
            std::perror("copy read");
            return 2;
        }
        close(in);
    }
    return close(out) == 0 ? 0 : 2;
}

ChildRun PlainCopy(const std::string &self, const std::vector<std::filesystem::path> &images,
                   const std::filesystem::path &output) {
    std::vector<std::string> args{kCopyOption, output.string()};
    for (const auto &image : images) {
        args.push_back(image.string());
    }
    ChildRun run = vrdn::testing::RunProgram(self, args, {.limit = kRunLimit});
    if (run.status != 0) {
        std::fprintf(stderr, "plain copy failed%s\n", run.timedOut ? " (time limit)" : "");
        std::exit(2);
    }
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], kCopyOption) == 0) {
        return CopyMain(argv[2], std::vector<const char *>(argv + 3, argv + argc));
    }
    bool shortRun = false;
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            shortRun = true;
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--short] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    if (shortRun) {
        runs = 1;
    }
    const std::size_t total = shortRun ? kShortTotal : kFullTotal;
    const std::size_t imageSize = total / kImageCount;

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    TempFolder folder;
    struct statvfs fs {};
    const std::uint64_t needed = 3 * total + total / kImageCount * 2 + 64 * kMiB;
    if (statvfs(folder.Path().c_str(), &fs) == 0 &&
        static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < needed) {
        std::fprintf(stderr, "not enough space in %s: %llu MiB needed\n", folder.Path().c_str(),
                     static_cast<unsigned long long>(needed / kMiB));
        return 2;
    }
    const auto images = MakeImages(folder.Path(), "list.txt", kImageCount, imageSize);
    const auto smallImages = MakeImages(folder.Path(), "small.txt", kImageCount, imageSize / kImageCount);

    // Untimed passes warm the page cache and the program.
    ChildRun warm = RunFexmo(folder.Path(), "list.txt", "fexmo.bin");
    if (warm.status != 0) {
        std::fprintf(stderr, "fexmo -c failed with status %d\n", warm.status);
        return 2;
    }
    PlainCopy(self, images, folder.Path() / "copy.bin");

    std::vector<double> fexmoTimes;
    std::vector<double> copyTimes;
    std::vector<double> fexmoCpu;
    std::vector<double> copyCpu;
    long peakRss = warm.peakRssKiB;
    for (int r = 0; r < runs; ++r) {
        // Each side writes a new file: freeing the old one is the file
        // system's work, not the tool's, and is left out of both timings.
        std::filesystem::remove(folder.Path() / "fexmo.bin");
        std::filesystem::remove(folder.Path() / "copy.bin");
        const ChildRun run = RunFexmo(folder.Path(), "list.txt", "fexmo.bin");
        fexmoTimes.push_back(run.seconds);
        fexmoCpu.push_back(run.cpuSeconds);
        peakRss = std::max(peakRss, run.peakRssKiB);
        const ChildRun copied = PlainCopy(self, images, folder.Path() / "copy.bin");
        copyTimes.push_back(copied.seconds);
        copyCpu.push_back(copied.cpuSeconds);
    }
    const ChildRun small = RunFexmo(folder.Path(), "small.txt", "small.bin");

    const double fexmo = Median(fexmoTimes);
    const double copy = Median(copyTimes);
    const double ratio = copy > 0 ? fexmo / copy : 0;
    std::printf("input: %d images, %zu MiB in all; %d timed run(s) of each\n", kImageCount, total / kMiB,
                runs);
    std::printf("fexmo -c:   median %.3f s (%.0f MiB/s)\n", fexmo, static_cast<double>(total) / kMiB / fexmo);
    std::printf("plain copy: median %.3f s (%.0f MiB/s)\n", copy, static_cast<double>(total) / kMiB / copy);
    std::printf("ratio fexmo / copy: %.2f (target <= %.1f)\n", ratio, kTargetRatio);
    // CPU time shows the tools' own cost when other work on the machine blurs the wall clock.
    const double fexmoCpuMedian = Median(fexmoCpu);
    const double copyCpuMedian = Median(copyCpu);
    std::printf("cpu time (user + system): fexmo %.3f s, copy %.3f s, ratio %.2f (not judged)\n",
                fexmoCpuMedian, copyCpuMedian, copyCpuMedian > 0 ? fexmoCpuMedian / copyCpuMedian : 0);
    std::printf("fexmo peak resident memory: %ld KiB (%zu MiB input), %ld KiB (%zu MiB input)\n", peakRss,
                total / kMiB, small.peakRssKiB, total / kImageCount / kMiB);
    if (shortRun) {
        std::printf("short run: figures not judged\n");
        return 0;
    }
    const bool fast = ratio <= kTargetRatio;
    const bool flat = peakRss <= small.peakRssKiB + kRssGrowthAllowanceKiB;
    std::printf("speed target %s; memory %s\n", fast ? "met" : "MISSED",
                flat ? "does not grow with the input" : "GROWS with the input");
    return fast && flat ? 0 : 1;
}

// kestrant_download: in one run, the raw rate of a pty (64 MiB in 64 KiB
// writes), the rate of a 64 MiB raw image written by VrdnKestrant through the
// serial port to the simulated flash loader on the same kind of pty, and the
// payload rate of a sparse image with 64 MiB of RAW data in several runs.
// Each is the best of a few runs; the ratios to the raw rate are the figures.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LoaderRate.h"
#include "RawPtyRate.h"

namespace {
constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kFullSize = 64 * kMiB;
constexpr size_t kShortSize = 8 * kMiB;
constexpr int kFullRepeats = 5;
constexpr double kTarget = 0.85;

double Rate(size_t size, double seconds) {
    return seconds > 0 ? static_cast<double>(size) / kMiB / seconds : 0;
}
} // namespace

int main(int argc, char **argv) {
    const bool shortRun = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    if (argc > 2 || (argc == 2 && !shortRun)) {
        std::fputs("usage: kestrant_download [--short]\n", stderr);
        return 2;
    }
    const size_t size = shortRun ? kShortSize : kFullSize;
    const int repeats = shortRun ? 1 : kFullRepeats;

    double raw = 0, image = 0, sparse = 0;
    for (int round = 0; round < repeats; ++round) {
        raw = std::max(raw, Rate(size, bench::RawPtySeconds(size)));
        const bench::DownloadRun imageRun = bench::RawImageDownload(size);
        if (imageRun.result != 0 || !imageRun.identical) {
            std::fprintf(stderr, "raw image download failed: result %d, flash %s\n", imageRun.result,
                         imageRun.identical ? "identical" : "differs");
            return 1;
        }
        image = std::max(image, Rate(size, imageRun.seconds));
        const bench::DownloadRun sparseRun = bench::SparseImageDownload(size);
        if (sparseRun.result != 0 || !sparseRun.identical) {
            std::fprintf(stderr, "sparse image download failed: result %d, flash %s\n", sparseRun.result,
                         sparseRun.identical ? "identical" : "differs");
            return 1;
        }
        sparse = std::max(sparse, Rate(size, sparseRun.seconds));
    }
    std::printf("bytes per transfer        %zu MiB, best of %d\n", size / kMiB, repeats);
    std::printf("(a) raw pty               %8.1f MiB/s\n", raw);
    std::printf("(b) raw image by Flash    %8.1f MiB/s  (b)/(a) = %.2f\n", image, image / raw);
    std::printf("(c) sparse image payload  %8.1f MiB/s  (c)/(a) = %.2f\n", sparse, sparse / raw);
    const bool met = image / raw >= kTarget && sparse / raw >= kTarget;
    std::printf("target %.0f%% of the raw rate: %s\n", kTarget * 100, met ? "met" : "not met");
    return 0;
}

// kestrant_download: in one run, the raw rate of a pty (64 MiB in 64 KiB
// writes), the rate of a 64 MiB raw image written by VrdnKestrant through the
// serial port to the simulated flash loader on the same kind of pty, and the
// payload rate of a sparse image with 64 MiB of RAW data in several runs.
// The rates are the best of a few rounds; the ratios to the raw rate, taken
// round by round, are the figures.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "LoaderRate.h"
#include "RawPtyRate.h"

namespace {
constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kFullSize = 64 * kMiB;
constexpr size_t kShortSize = 8 * kMiB;
constexpr int kFullRepeats = 5;
constexpr double kTarget = 0.85;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Rate(size_t size, double seconds) {
    return seconds > 0 ? static_cast<double>(size) / kMiB / seconds : 0;
}
// Tells stderr when a download failed or left the flash unlike the image.
bool Failed(const char *what, const bench::DownloadRun &run) {
    if (run.result == 0 && run.identical) {
        return false;
    }
    std::fprintf(stderr, "%s download failed: result %d, flash %s\n", what, run.result,
                 run.identical ? "identical" : "differs");
    return true;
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

    // Each round measures the raw rate right before its two downloads; the
    // ratios are taken within a round, under the same conditions, and the
    // median of the rounds is the figure (one lucky or unlucky round does not
    // decide it).
    double raw = 0, image = 0, sparse = 0;
    std::vector<double> imageRatios, sparseRatios;
    for (int round = 0; round < repeats; ++round) {
        const double roundRaw = Rate(size, bench::RawPtySeconds(size));
        raw = std::max(raw, roundRaw);
        const bench::DownloadRun imageRun = bench::RawImageDownload(size);
        if (Failed("raw image", imageRun)) {
            return 1;
        }
        image = std::max(image, Rate(size, imageRun.seconds));
        const bench::DownloadRun sparseRun = bench::SparseImageDownload(size);
        if (Failed("sparse image", sparseRun)) {
            return 1;
        }
        sparse = std::max(sparse, Rate(size, sparseRun.seconds));
        if (roundRaw <= 0) {
            std::fputs("cannot measure the raw pty rate\n", stderr);
            return 1;
        }
        imageRatios.push_back(Rate(size, imageRun.seconds) / roundRaw);
        sparseRatios.push_back(Rate(size, sparseRun.seconds) / roundRaw);
    }
    const double imageRatio = Median(imageRatios);
    const double sparseRatio = Median(sparseRatios);
    std::printf("bytes per transfer        %zu MiB, %d round%s (rates: best round)\n", size / kMiB, repeats,
                repeats == 1 ? "" : "s");
    std::printf("(a) raw pty               %8.1f MiB/s\n", raw);
    std::printf("(b) raw image by Flash    %8.1f MiB/s  (b)/(a) = %.2f\n", image, imageRatio);
    std::printf("(c) sparse image payload  %8.1f MiB/s  (c)/(a) = %.2f\n", sparse, sparseRatio);
    std::printf("ratios: median of the rounds, each download against the raw rate of its round\n");
    const bool met = imageRatio >= kTarget && sparseRatio >= kTarget;
    std::printf("target %.0f%% of the raw rate: %s\n", kTarget * 100, met ? "met" : "not met");
    return 0;
}

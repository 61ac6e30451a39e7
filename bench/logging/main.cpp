// bench_logging: INFO records per second through a logger's file handler,
// against one plain write per prepared line, from 1 and 9 threads.
//
//   bench_logging [--short] [--records N] [--rounds R] [--dir FOLDER]
//
// --short runs a few records once (the test tree's smoke run) and states no
// figure. Each rate is the best of its rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "LogBench.h"

namespace {

constexpr int kDefaultRecords = 200000;
constexpr int kDefaultRounds = 3;
constexpr int kShortRecords = 2000;
constexpr double kFigure = 0.5; // 1 thread: at least half the plain rate
constexpr int kThreadCounts[] = {1, 9};

struct Options {
    bool shortRun = false;
    int records = kDefaultRecords;
    int rounds = kDefaultRounds;
    std::string dir;
};

bool Parse(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--short") == 0) {
            options.shortRun = true;
            options.records = kShortRecords;
            options.rounds = 1;
        } else if (std::strcmp(argv[i], "--records") == 0 && hasValue) {
            options.records = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && hasValue) {
            options.rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--dir") == 0 && hasValue) {
            options.dir = argv[++i];
        } else {
            return false;
        }
    }
    return options.records > 0 && options.rounds > 0;
}

// A fresh folder of the run's own, removed at the end.
std::string MakeFolder(const std::string &parent) {
    std::string base = parent;
    if (base.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = base + "/bench_logging.XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_logging [--short] [--records N] [--rounds R] [--dir FOLDER]\n");
        return 2;
    }
    const std::string folder = MakeFolder(options.dir);
    if (folder.empty()) {
        std::fprintf(stderr, "bench_logging: cannot make a folder for the files\n");
        return 1;
    }
    LogBench bench(folder);
    std::printf("records per thread %d, best of %d round(s), files in %s\n", options.records, options.rounds,
                folder.c_str());
    std::printf("%-8s %16s %16s %8s\n", "threads", "logger rec/s", "plain lines/s", "ratio");
    double singleRatio = 0;
    for (int threads : kThreadCounts) {
        double logger = 0;
        double plain = 0;
        for (int round = 0; round < options.rounds; ++round) {
            logger = std::max(logger, bench.LoggerRate(threads, options.records, round));
            plain = std::max(plain, bench.PlainRate(threads, options.records, round));
        }
        const double ratio = plain > 0 ? logger / plain : 0;
        if (threads == 1) {
            singleRatio = ratio;
        }
        std::printf("%-8d %16.0f %16.0f %7.0f%%\n", threads, logger, plain, ratio * 100);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!options.shortRun) {
        std::printf("figure: 1 thread at %.0f%% of plain writes (target at least %.0f%%): %s\n",
                    singleRatio * 100, kFigure * 100, singleRatio >= kFigure ? "met" : "NOT met");
    }
    return 0;
}

// Times a whole compile of the sample parameter source (type 1) against the
// preprocessor alone on the same file with the same argument vector, in one
// process and one temp folder. One untimed pass of each first, then the
// median of alternating runs. Target: the compile at most 2 times the
// preprocessor run.
//
//   bench_sysparm [--short] [--runs N]
//
// --short: one run, figures printed but not judged (smoke test).

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <mcpp_lib.h>
}

#include "sorvind_sysparm.h"

// The preprocessor library keeps a few bytes per run and compares past a
// shorter stored name (byte-wise memcmp stops at its zero); both only matter
// in the sanitized smoke run.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libmcpp.so\n";
}
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
    return "strict_memcmp=0";
}

namespace {

constexpr int kDefaultRuns = 9;
constexpr double kTargetRatio = 2.0;
constexpr std::size_t kVectorEntries = 181;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool CompileOnce(const std::string &source) {
    char *report = nullptr;
    return TOOL_ParseSystemParms(1, source.c_str(), "bench.bin", &report) == 0;
}

// The preprocessor alone, with the vector the compile used (its encoding
// option behind entry 0 and its output to /dev/null, as the compile runs it).
bool PreprocessOnce() {
    char **environment = TOOL_GetBuildEnvironment();
    std::array<char *, kVectorEntries + 2> argv{};
    char encoding[] = "-eC";
    argv[0] = environment[0];
    argv[1] = encoding;
    std::memcpy(argv.data() + 2, environment + 1, sizeof(char *) * kVectorEntries);
    char devNull[] = "-o/dev/null";
    argv[kVectorEntries] = devNull;
    mcpp_use_mem_buffers(1);
    return mcpp_lib_main(static_cast<int>(kVectorEntries + 1), argv.data()) == 0;
}

template <typename Run> double Timed(Run run) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "bench_sysparm: a run failed\n");
        std::exit(2);
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool shortRun = std::find(args.begin(), args.end(), "--short") != args.end();
    const auto runsOption = std::find(args.begin(), args.end(), "--runs");
    const int runs = shortRun ? 1
                     : runsOption != args.end() && runsOption + 1 != args.end()
                         ? std::max(1, std::atoi(runsOption[1].c_str()))
                         : kDefaultRuns;
    char folder[] = "/tmp/vrdn-bench-sysparm-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) {
        std::perror("bench_sysparm");
        return 2;
    }
    const std::string source = VRDN_SYSPARM_SAMPLE;
    Timed([&] { return CompileOnce(source); }); // also fills the vector's source slot
    Timed(PreprocessOnce);
    std::vector<double> compile;
    std::vector<double> preprocess;
    for (int i = 0; i < runs; ++i) {
        compile.push_back(Timed([&] { return CompileOnce(source); }));
        preprocess.push_back(Timed(PreprocessOnce));
    }
    std::filesystem::remove_all(folder);
    const double c = Median(compile);
    const double p = Median(preprocess);
    const double ratio = c / p;
    std::printf("compile (type 1): %.3f ms\npreprocessor alone: %.3f ms\nratio: %.2f (target at most %.1f)\n",
                c * 1e3, p * 1e3, ratio, kTargetRatio);
    if (shortRun) {
        return 0;
    }
    return ratio <= kTargetRatio ? 0 : 1;
}

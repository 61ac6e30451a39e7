/*
 * Measures records per second for two ways of putting the same lines into files under folder_:
 * through a logger's file handler, and through direct write calls on one appending descriptor.
 * Timed holds every worker at a barrier with the main thread, so the clock covers only the work
 * from release to the last join. Each run writes its own file, named from kind, thread count and
 * round, and removes it afterwards. PlainRate builds every line, prefix included, before timing
 * starts.
 */
#include "LogBench.h"

#include <barrier>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ostrel/LogManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs body(t) on each of `threads` threads, all released together, and
// returns the seconds from release to the last one done.
template <class Body> double Timed(int threads, const Body &body) {
    // There are threads + 1 participants: the workers plus the caller. The caller's arrival
    // releases them all just before the clock starts.
    std::barrier start(threads + 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    }
    start.arrive_and_wait();
    const auto begin = Clock::now();
    for (std::thread &worker : workers) {
        worker.join();
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// What the file handler puts in front of each record.
std::string Prefix() {
    // Formats the local time as "HH.MM.SS:", e.g. "09.05.07:", which is 9 characters and fits the
    // 16-byte buffer. It is taken once, so every plain line carries the same time.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%02d.%02d.%02d:", local.tm_hour, local.tm_min, local.tm_sec);
    return prefix;
}

} // namespace

std::string LogBench::File(const char *kind, int threads, int round) const {
    // For example, folder_ "/tmp/x", kind "logger", 9 threads and round 2 give
    // "/tmp/x/logger-9-2.log".
    return folder_ + "/" + kind + "-" + std::to_string(threads) + "-" + std::to_string(round) + ".log";
}

double LogBench::LoggerRate(int threads, int records, int round) const {
    const std::string file = File("logger", threads, round);
    // The name differs for each thread count and round, e.g. "bench.9.2", so no two runs ask for
    // the same logger name.
    const std::string name = "bench." + std::to_string(threads) + "." + std::to_string(round);
    ILogger *logger = LogManager::GetLogger(name.c_str());
    constexpr intptr_t kNoStderr = 0;
    constexpr int kAppend = 1;
    logger->AddHandler(LogHandlerKind::File, false, Severity::Verbose, file.c_str(), kNoStderr, kAppend);
    const double seconds = Timed(threads, [&](int t) {
        for (int i = 0; i < records; ++i) {
            // Each call passes the same format and arguments (i, t) that PlainRate formats into
            // its lines.
            logger->Log(LogHandlerKind::All, Severity::Info, __FILE__, __LINE__, 0, false, kFormat, i, t);
        }
    });
    LogManager::ReleaseLogger(logger);
    // The file is removed only after the logger is released.
    std::filesystem::remove(file);
    // Total records over wall time. For example, 9 threads × 200000 records in 4 s gives 450000
    // records per second.
    return static_cast<double>(threads) * records / seconds;
}

double LogBench::PlainRate(int threads, int records, int round) const {
    const std::string file = File("plain", threads, round);
    const std::string prefix = Prefix();
    std::vector<std::vector<std::string>> lines(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        // Reserving first keeps reallocation out of the preparation.
        lines[t].reserve(static_cast<size_t>(records));
        for (int i = 0; i < records; ++i) {
            char text[128];
            snprintf(text, sizeof text, kFormat, i, t);
            lines[t].push_back(prefix + text + "\n");
        }
    }
    // O_APPEND puts each write at the current end, so lines from concurrent threads do not
    // overwrite each other. If the open fails, the rate is 0.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return 0;
    }
    const double seconds = Timed(threads, [&](int t) {
        for (const std::string &line : lines[t]) {
            // A failed write ends that thread's loop.
            if (::write(fd, line.data(), line.size()) < 0) {
                break;
            }
        }
    });
    ::close(fd);
    std::filesystem::remove(file);
    return static_cast<double>(threads) * records / seconds;
}

#pragma once

#include <string>

// Rates of INFO records written through a logger's file handler, and of the
// same lines written with one plain write each, into one folder.
class LogBench {
public:
    explicit LogBench(std::string folder) : folder_(std::move(folder)) {}

    // Records per second through Log into a file handler (plain text,
    // append, minimum 1), every thread logging `records` records.
    double LoggerRate(int threads, int records, int round) const;
    // Lines per second for the same lines, prepared in memory beforehand.
    double PlainRate(int threads, int records, int round) const;

    // The message of record i of thread t, as both runs write it.
    static constexpr const char *kFormat = "[PortNA]Bench->record %d of thread %d";

private:
    std::string File(const char *kind, int threads, int round) const;

    std::string folder_;
};

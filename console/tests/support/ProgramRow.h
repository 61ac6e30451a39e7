#pragma once
// One row of the programs' table: a program run with its arguments against
// a phone scenario, and what it must print, end with and send.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phonesim/PhoneSide.h"

namespace vrdn::console::testing {

struct ProgramRow {
    const char *name;
    std::filesystem::path program;
    // Relative file names refer to the row's files, written into the
    // program's working folder.
    std::vector<std::string> args;
    // The phone on COM5; null gives a phone that records and stays silent.
    std::function<std::shared_ptr<phonesim::PhoneSide>()> phone;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string out;
    std::string err;
    int status = 0;
    // Every byte the phone received, in order.
    std::vector<uint8_t> received;
    // Further checks of the phone side and the working folder after the run.
    std::function<void(phonesim::PhoneSide *, const std::filesystem::path &)> check{};
    std::vector<std::pair<std::string, std::string>> env{};
};

// Runs the row (time-out units of 20 ms unless the row sets its own) and
// checks everything it names; the phone must have found no violation.
void RunRow(const ProgramRow &row);

// A phone that answers each expected byte string with its reply.
std::function<std::shared_ptr<phonesim::PhoneSide>()>
Answers(std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> steps);

} // namespace vrdn::console::testing

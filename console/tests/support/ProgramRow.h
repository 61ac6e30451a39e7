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
#include "vrdn/testing/ProgramRun.h"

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
    // Further checks of the phone side, the working folder and the run.
    std::function<void(phonesim::PhoneSide *, const std::filesystem::path &,
                       const vrdn::testing::ProgramResult &)>
        check{};
    std::vector<std::pair<std::string, std::string>> env{};
    // Leave the received bytes (random packet tags) or stderr (debugger
    // traces) to check.
    bool anyReceived = false;
    bool anyErr = false;
};

// Runs the row (time-out units of 20 ms unless the row sets its own) and
// checks everything it names; the phone must have found no violation.
void RunRow(const ProgramRow &row);

// Bytes 0.. of the given size, varied by seed.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed);
std::vector<uint8_t> Join(std::vector<uint8_t> first, const std::vector<uint8_t> &second);
// What a boot ROM receives for an image sent in blocks of sector bytes: the
// wake-up, address and length (big-endian), then each block request, block
// and sum.
std::vector<uint8_t> SerialDownload(uint32_t address, const std::vector<uint8_t> &image, uint32_t sector);

// A phone that answers each expected byte string with its reply.
std::function<std::shared_ptr<phonesim::PhoneSide>()>
Answers(std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> steps);

} // namespace vrdn::console::testing

/*
 * Runs one table row of a console program against a simulated phone and checks what the program
 * printed, its exit status and the bytes the phone took; it also builds the byte strings that rows
 * feed in or expect. RunRow gets the phone side from the row's factory, writes the row's files,
 * adds the time-unit variable after the row's own entries, runs the program and then compares each
 * field the row names. Answers turns expected/reply pairs into such a factory. Pattern, Join and
 * SerialDownload compose image and wire bytes.
 */
#include "ProgramRow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConsolePhone.h"
#include "phonesim/ScriptResponder.h"

namespace vrdn::console::testing {

namespace {
// Appended after the row's own env entries, so a row that names VRDN_TEST_UNIT_MS itself puts its
// entry first.
constexpr const char *kTestUnitMs = "20";
} // namespace

void RunRow(const ProgramRow &row) {
    SCOPED_TRACE(row.name);
    // A row without a factory passes a null side here, and its check later receives that null
    // pointer too.
    std::shared_ptr<phonesim::PhoneSide> side = row.phone ? row.phone() : nullptr;
    ConsolePhone phone(side);
    for (const auto &[name, bytes] : row.files) {
        phone.WriteFile(name, bytes);
    }
    // Copied so the row stays const while the time-unit entry is added.
    auto env = row.env;
    env.emplace_back("VRDN_TEST_UNIT_MS", kTestUnitMs);

    const auto result = phone.Run(row.program, row.args, env);

    EXPECT_EQ(result.out, row.out);
    if (!row.anyErr) {
        EXPECT_EQ(result.err, row.err);
    }
    EXPECT_EQ(result.status, row.status);
    if (!row.anyReceived) {
        EXPECT_EQ(phone.ReceivedOnce(row.received.size()), row.received);
    }
    // Each violation is its own failure, reported after the equality checks so all mismatches show
    // together.
    for (const std::string &violation : phone.Violations()) {
        ADD_FAILURE() << "phone: " << violation;
    }
    if (row.check) {
        row.check(side.get(), phone.Folder(), result);
    }
}

std::function<std::shared_ptr<phonesim::PhoneSide>()>
Answers(std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> steps) {
    // Steps are captured by value, so every call of the factory builds a new responder with the
    // full script.
    return [steps] {
        std::vector<phonesim::ScriptResponder::Step> script;
        for (const auto &[expect, reply] : steps) {
            script.push_back({expect, reply});
        }
        return std::make_shared<phonesim::ScriptResponder>(script);
    };
}

} // namespace vrdn::console::testing

namespace vrdn::console::testing {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Wraps modulo 256: seed 21 gives 21, 34, 47, and i = 20 gives 281, stored as 25.
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return bytes;
}

std::vector<uint8_t> Join(std::vector<uint8_t> first, const std::vector<uint8_t> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<uint8_t> SerialDownload(uint32_t address, const std::vector<uint8_t> &image, uint32_t sector) {
    const auto length = static_cast<uint32_t>(image.size());
    std::vector<uint8_t> bytes = {0x5A};
    for (uint32_t word : {address, length}) {
        // Big-endian: 0x80001000 goes out as 80 00 10 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    // Ten image bytes with sector 4 give blocks of 4, 4 and 2, each framed by 0x2D and its sum: 1
    // + 8 + 6 + 10 = 25 bytes.
    for (size_t at = 0; at < image.size(); at += sector) {
        bytes.push_back(0x2D);
        uint8_t sum = 0;
        for (size_t i = at; i < std::min(image.size(), at + sector); ++i) {
            bytes.push_back(image[i]);
            // The sum wraps at 8 bits: bytes 200 and 100 give 44.
            sum = static_cast<uint8_t>(sum + image[i]);
        }
        bytes.push_back(sum);
    }
    return bytes;
}

} // namespace vrdn::console::testing

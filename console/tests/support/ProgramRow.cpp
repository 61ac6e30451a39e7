#include "ProgramRow.h"

#include <gtest/gtest.h>

#include "ConsolePhone.h"
#include "phonesim/ScriptResponder.h"

namespace vrdn::console::testing {

namespace {
constexpr const char *kTestUnitMs = "20";
} // namespace

void RunRow(const ProgramRow &row) {
    SCOPED_TRACE(row.name);
    std::shared_ptr<phonesim::PhoneSide> side = row.phone ? row.phone() : nullptr;
    ConsolePhone phone(side);
    for (const auto &[name, bytes] : row.files) {
        phone.WriteFile(name, bytes);
    }
    auto env = row.env;
    env.emplace_back("VRDN_TEST_UNIT_MS", kTestUnitMs);

    const auto result = phone.Run(row.program, row.args, env);

    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(phone.Received(), row.received);
    for (const std::string &violation : phone.Violations()) {
        ADD_FAILURE() << "phone: " << violation;
    }
    if (row.check) {
        row.check(side.get(), phone.Folder());
    }
}

std::function<std::shared_ptr<phonesim::PhoneSide>()>
Answers(std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> steps) {
    return [steps] {
        std::vector<phonesim::ScriptResponder::Step> script;
        for (const auto &[expect, reply] : steps) {
            script.push_back({expect, reply});
        }
        return std::make_shared<phonesim::ScriptResponder>(script);
    };
}

} // namespace vrdn::console::testing

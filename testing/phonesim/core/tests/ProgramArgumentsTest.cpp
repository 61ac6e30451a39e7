// The command line every phonesim program shares, with extras of each kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonesim/ProgramArguments.h"
#include "vrdn/testing/StderrCapture.h"

namespace vrdn::phonesim {
namespace {

// Parse prints this text to stderr on every failure, and the tests compare it exactly.
constexpr const char *kUsage = "usage: test --com-dir DIR --port N\n";

// A program with one extra of each kind.
struct Program {
    // The base decides how numbers are read. With 10, "010" is ten and "0x10" is refused. With 0,
    // "010" is eight and "0xFF" is 255, as with strtoll.
    explicit Program(int base) : arguments(kUsage, base) {
        using Kind = ProgramOption::Kind;
        // Each callback returns false to refuse its value, and a refusal makes Parse fail.
        arguments.Declare({
            {"--lean", Kind::Switch,
             [this](const std::string &, long long) {
                 lean = true;
                 return true;
             }},
            {"--name", Kind::Text,
             [this](const std::string &text, long long) {
                 name = text;
                 // "refused" is the one text this handler rejects; WrongCommandLinesGiveTheUsage
                 // depends on it.
                 return text != "refused";
             }},
            {"--size", Kind::Number,
             [this](const std::string &, long long number) {
                 size = number;
                 return true;
             },
             1, 0x84000},
        });
    }
    bool Parse(std::vector<const char *> argv) {
        // Parse reads argv as main would, so a program name is placed first.
        argv.insert(argv.begin(), "test");
        return arguments.Parse(static_cast<int>(argv.size()), argv.data());
    }

    ProgramArguments arguments;
    bool lean = false;
    std::string name;
    long long size = 0;
};

TEST(ProgramArgumentsTest, CommonOptionsAndExtrasAreTaken) {
    Program program(10);
    ASSERT_TRUE(program.Parse({"--port", "7", "--lean", "--com-dir", "/tmp/com", "--name", "x y", "--size",
                               "540672", "--port", "9"}));
    EXPECT_EQ("/tmp/com", program.arguments.ComDir());
    EXPECT_EQ((std::vector<int>{7, 9}), program.arguments.Ports());
    EXPECT_EQ(9, program.arguments.Port());
    EXPECT_TRUE(program.lean);
    EXPECT_EQ("x y", program.name);
    EXPECT_EQ(540672, program.size);
}

TEST(ProgramArgumentsTest, NumbersFollowTheProgramsBase) {
    struct Case {
        int base;
        const char *port;
        const char *size;
        bool ok;
        int expectedPort;
        long long expectedSize;
    };
    for (const Case &c : {
             // The cases show that base 0 reads a leading 0 as octal and accepts 0x. With base 10,
             // a 0x prefix fails, whether on a common option or an extra.
             Case{10, "010", "100", true, 10, 100},
             Case{0, "010", "0x84000", true, 8, 0x84000},
             Case{0, "0xFF", "1", true, 255, 1},
             Case{10, "0x10", "1", false, 0, 0},
             Case{10, "7", "0x10", false, 0, 0},
         }) {
        Program program(c.base);
        // The capture keeps the usage printed by failing cases out of the test log.
        vrdn::testing::StderrCapture stderrText;
        EXPECT_EQ(c.ok, program.Parse({"--com-dir", "d", "--port", c.port, "--size", c.size}))
            << c.base << " " << c.port << " " << c.size;
        if (c.ok) {
            EXPECT_EQ(c.expectedPort, program.arguments.Port());
            EXPECT_EQ(c.expectedSize, program.size);
        }
    }
}

TEST(ProgramArgumentsTest, WrongCommandLinesGiveTheUsage) {
    const std::vector<std::vector<const char *>> wrong = {
        {"--port", "7"},                                        // no COM folder
        {"--com-dir", "d"},                                     // no port
        {"--com-dir", "", "--port", "7"},                       // an empty COM folder
        {"--com-dir", "d", "--port", "0"},                      // ports are 1 to 255
        {"--com-dir", "d", "--port", "256"},                    //
        {"--com-dir", "d", "--port", "7x"},                     // not a whole number
        {"--com-dir", "d", "--port", "7", "--what", "1"},       // unknown option
        {"--com-dir", "d", "--port", "7", "--name"},            // value missing
        {"--com-dir", "d", "--port", "7", "--size", "0"},       // below the extra's range
        {"--com-dir", "d", "--port", "7", "--name", "refused"}, // the extra refuses it
        {"--com-dir", "d", "--lean", "x", "--port", "7"},       // a switch takes no value
    };
    for (const auto &argv : wrong) {
        Program program(10);
        vrdn::testing::StderrCapture stderrText;
        EXPECT_FALSE(program.Parse(argv)) << argv.size();
        // Each failure prints the usage exactly, with nothing else.
        EXPECT_EQ(kUsage, stderrText.Text());
    }
}

} // namespace
} // namespace vrdn::phonesim

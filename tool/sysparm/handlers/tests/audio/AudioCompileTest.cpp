// Audio keywords compiled through libsorvind.so: stores, print-back and get.
#include <gtest/gtest.h>

#include "CompileSession.h"
#include "sorvind_sysparm.h"

namespace {
using sysparm_test::CompileSession;
using sysparm_test::Le16;

constexpr std::size_t kAudio = 44592;
constexpr std::size_t kRecord = 1436;

TEST(AudioParm, SpeakerGainForEveryMode) {
    CompileSession session;
    std::string line = "SPEAKER_PGA";
    for (int m = 0; m < 18; ++m) {
        line += " " + std::to_string(100 + m);
    }
    const auto out = session.Compile(line + "\n");
    ASSERT_EQ(out.result, 0) << out.report;
    for (std::size_t m = 0; m < 18; ++m) {
        EXPECT_EQ(Le16(out.image, kAudio + kRecord * m + 18), 100 + m);
    }
}
} // namespace

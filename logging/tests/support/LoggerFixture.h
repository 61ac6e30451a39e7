#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/ILogger.h"
#include "ostrel/LogManager.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace ostrel_test {

// Every record text a callback handler delivers.
struct Captured {
    std::vector<std::string> texts;

    static void Collect(void *self, const char *text) {
        static_cast<Captured *>(self)->texts.emplace_back(text);
    }
    intptr_t Callback() const { return reinterpret_cast<intptr_t>(&Captured::Collect); }
    const char *UserData() { return reinterpret_cast<const char *>(this); }
};

// A temp folder and an ini file of the test's own; loggers are released at
// the end.
class LoggerFixture : public ::testing::Test {
protected:
    LoggerFixture() : ini_(dir_ / "program.ini"), env_("VRDN_PROGRAM_INI", ini_.string()) {}
    ~LoggerFixture() override { LogManager::ReleaseAllLoggers(); }

    void WriteIni(const std::string &text) { dir_.WriteFile("program.ini", text); }

    // A new logger with one callback handler (minimum 1) that captures.
    ILogger *CapturingLogger(const char *name, bool xml = false, int minimum = Severity::Verbose) {
        ILogger *logger = LogManager::GetLogger(name);
        EXPECT_TRUE(logger->AddHandler(LogHandlerKind::CallBack, xml, minimum, captured_.UserData(),
                                       captured_.Callback(), 0));
        return logger;
    }

    vrdn::testing::TempDir dir_;
    std::filesystem::path ini_;
    vrdn::testing::ScopedEnv env_;
    Captured captured_;
};

} // namespace ostrel_test

#pragma once
// A simulated phone published as COMn in a test COM folder, and runs of a
// console program against it with that folder as its VRDN_COM_DIR.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phonesim/PhoneSide.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/testing/ProgramRun.h"
#include "vrdn/testing/TempDir.h"

namespace vrdn::console::testing {

class ConsolePhone {
public:
    static constexpr int kPort = 5;

    // side may be null: a phone that only records.
    // The entry carries description (the phone's own unless given).
    explicit ConsolePhone(std::shared_ptr<phonesim::PhoneSide> side, int port = kPort,
                          const std::string &description = phonesim::PtyTransport::kPhoneDescription);

    const std::filesystem::path &ComDir() const { return comDir_.Path(); }
    const std::filesystem::path &Folder() const { return files_.Path(); }
    phonesim::PtyTransport &Pty() { return *pty_; }
    std::vector<uint8_t> Received() const { return pty_->Record().Bytes(); }
    // The bytes taken so far, once count of them have arrived or five seconds
    // passed: a program can end before the phone has read its last write.
    std::vector<uint8_t> ReceivedOnce(size_t count) const {
        pty_->Record().WaitForBytes(count, std::chrono::seconds(5));
        return Received();
    }
    std::vector<std::string> Violations() const { return pty_->Record().Violations(); }

    // A file in the test's own folder holding bytes; returns its path.
    std::string WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) const;
    // Runs program with args (the program name is added) in the test's
    // folder, with the COM folder and any extra variables.
    vrdn::testing::ProgramResult Run(const std::filesystem::path &program,
                                     const std::vector<std::string> &args,
                                     std::vector<std::pair<std::string, std::string>> env = {}) const;

private:
    vrdn::testing::TempDir comDir_;
    vrdn::testing::TempDir files_;
    std::unique_ptr<phonesim::PtyTransport> pty_;
};

} // namespace vrdn::console::testing

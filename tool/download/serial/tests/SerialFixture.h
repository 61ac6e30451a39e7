#pragma once
// A boot stage on COM5 and what the serial tests ask of it.

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "DownloadTestFixture.h"
#include "phonesim/BootRomV1Phone.h"
#include "vrdn/testing/DescriptorCapture.h"

namespace sorvind_test {

using vrdn::phonesim::BootRomV1Phone;

class SerialTest : public DownloadTest {
protected:
    // The boot stage with behaviour on COM5.
    BootRomV1Phone &Boot(BootRomV1Phone::Behaviour behaviour = {}) {
        boot_ = std::make_shared<BootRomV1Phone>(std::move(behaviour));
        line_ = &Phone(5, boot_);
        return *boot_;
    }
    // Runs call with stdout captured into printed_.
    int Printing(const std::function<int()> &call) {
        vrdn::testing::DescriptorCapture out(STDOUT_FILENO);
        const int result = call();
        printed_ = out.Text();
        return result;
    }
    std::vector<std::string> Violations() const { return line_->Record().Violations(); }

    std::shared_ptr<BootRomV1Phone> boot_;
    vrdn::phonesim::PtyTransport *line_ = nullptr;
    std::string printed_;
};

} // namespace sorvind_test

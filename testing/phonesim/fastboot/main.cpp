// phonesim-fastboot: a phone running fastboot on a pty published as COMn. It
// plays until SIGINT or SIGTERM, or until the host sends "reboot", and then
// prints the commands and partitions it received and every violation.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/FastbootPhone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

using namespace vrdn::phonesim;

namespace {
constexpr const char *kUsage =
    "usage: phonesim-fastboot --com-dir DIR --port N [--final-reply file|buffer]\n";
} // namespace

int main(int argc, char **argv) {
    FastbootForm form = FastbootForm::File;
    ProgramArguments arguments(
        kUsage, 10,
        {{"--final-reply", ProgramOption::Kind::Text, [&form](const std::string &text, long long) {
              form = text == "file" ? FastbootForm::File : FastbootForm::Buffer;
              return text == "file" || text == "buffer";
          }}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    const sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<FastbootPhone>();
    side->SetDefaultForm(form);
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-fastboot", arguments.ComDir(), arguments.Port())) {
        return kExitFailed;
    }
    TellReady("fastboot on COM%d %s\n", arguments.Port(), phone.SlavePath().c_str());
    WaitForStop(stopSignals, [&side] { return side->HasLeft(); });
    Withdraw(phone);
    for (const auto &command : side->Commands()) {
        std::printf("command \"%s\"\n", command.c_str());
    }
    for (const auto &[name, data] : side->Partitions()) {
        std::printf("partition %s: %zu bytes, digest %016llx\n", name.c_str(), data.size(),
                    static_cast<unsigned long long>(FastbootPhone::Digest(data.data(), data.size())));
    }
    return ReportViolations("phonesim-fastboot", side->Violations());
}

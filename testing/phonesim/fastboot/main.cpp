// phonesim-fastboot: a phone running fastboot on a pty published as COMn. It
// plays until SIGINT or SIGTERM, or until the host sends "reboot", and then
// prints the commands and partitions it received and every violation.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "phonesim/FastbootPhone.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

namespace {

using namespace vrdn::phonesim;

constexpr long kPollMs = 100;
constexpr const char *kUsage =
    "usage: phonesim-fastboot --com-dir DIR --port N [--final-reply file|buffer]\n";

struct Options {
    std::string comDir;
    long long port = 0;
    FastbootForm form = FastbootForm::File;
};

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--com-dir") {
            options->comDir = value;
        } else if (flag == "--port") {
            if (!ParseNumberArgument(value, 10, 1, 255, options->port)) {
                return false;
            }
        } else if (flag == "--final-reply" && (value == "file" || value == "buffer")) {
            options->form = value == "file" ? FastbootForm::File : FastbootForm::Buffer;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options->comDir.empty() && options->port != 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<FastbootPhone>();
    side->SetDefaultForm(options.form);
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-fastboot", options.comDir, static_cast<int>(options.port))) {
        return kExitFailed;
    }
    std::printf("fastboot on COM%lld %s\n", options.port, phone.SlavePath().c_str());
    std::fflush(stdout);

    const timespec poll{0, kPollMs * 1000000L};
    while (sigtimedwait(&stopSignals, nullptr, &poll) < 0 && !side->HasLeft()) {
    }
    phone.Unpublish();
    phone.HangUp();
    for (const auto &command : side->Commands()) {
        std::printf("command \"%s\"\n", command.c_str());
    }
    for (const auto &[name, data] : side->Partitions()) {
        std::printf("partition %s: %zu bytes, digest %016llx\n", name.c_str(), data.size(),
                    static_cast<unsigned long long>(FastbootPhone::Digest(data.data(), data.size())));
    }
    return ReportViolations("phonesim-fastboot", side->Violations());
}

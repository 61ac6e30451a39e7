// phonesim-fastboot: a phone running fastboot on a pty published as COMn. It
// plays until SIGINT or SIGTERM, or until the host sends "reboot", and then
// prints the commands and partitions it received and every violation.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "phonesim/FastbootPhone.h"
#include "phonesim/PtyTransport.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitViolations = 3;
constexpr long kPollMs = 100;
constexpr const char *kUsage =
    "usage: phonesim-fastboot --com-dir DIR --port N [--final-reply file|buffer]\n";

struct Options {
    std::string comDir;
    long port = 0;
    vrdn::phonesim::FastbootForm form = vrdn::phonesim::FastbootForm::File;
};

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--com-dir") {
            options->comDir = value;
        } else if (flag == "--port") {
            char *end = nullptr;
            options->port = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || options->port < 1 || options->port > 255) {
                return false;
            }
        } else if (flag == "--final-reply" && (value == "file" || value == "buffer")) {
            options->form =
                value == "file" ? vrdn::phonesim::FastbootForm::File : vrdn::phonesim::FastbootForm::Buffer;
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
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto side = std::make_shared<vrdn::phonesim::FastbootPhone>();
    side->SetDefaultForm(options.form);
    vrdn::phonesim::PtyTransport phone(side);
    if (!phone.Open() || !phone.Publish(options.comDir, static_cast<int>(options.port))) {
        std::fprintf(stderr, "phonesim-fastboot: cannot publish COM%ld in %s\n", options.port,
                     options.comDir.c_str());
        return kExitFailed;
    }
    std::printf("fastboot on COM%ld %s\n", options.port, phone.SlavePath().c_str());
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
        std::printf(
            "partition %s: %zu bytes, digest %016llx\n", name.c_str(), data.size(),
            static_cast<unsigned long long>(vrdn::phonesim::FastbootPhone::Digest(data.data(), data.size())));
    }
    const auto violations = side->Violations();
    for (const auto &text : violations) {
        std::fprintf(stderr, "phonesim-fastboot: violation: %s\n", text.c_str());
    }
    return violations.empty() ? kExitOk : kExitViolations;
}

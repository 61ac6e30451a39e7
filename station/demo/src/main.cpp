// station-demo: the flashing station's demo run.
//
//   station-demo --make-sample DIR [--fastboot] [--scale N] [--language FILE]
//       makes DIR/program (settings, language, profile) and DIR/images, and
//       prints the program folder.
//   station-demo --program-folder DIR [--start-file FILE] [--grab PNG] [--limit SECONDS]
//                [--linger SECONDS]
//       runs the station there, printing each slot's stage changes and a
//       progress figure meanwhile, then one line per slot; on a screen the
//       finished grid stays up for the linger time or until its window is
//       closed; exit 0 only when all nine slots are done.
#include <QApplication>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stationdemo/QtNoise.h"
#include "stationdemo/SampleImageSet.h"
#include "stationdemo/StationDemo.h"
#include "vrdn/platform/program.h"

namespace {

constexpr int kUsage = 2;
constexpr const char *kUsageText =
    "usage: station-demo --make-sample DIR [--fastboot] [--scale N] [--language FILE]\n"
    "       station-demo --program-folder DIR [--start-file FILE] [--grab PNG] [--limit SECONDS]\n"
    "                    [--linger SECONDS]\n";

QtMessageHandler previousHandler = nullptr;

void DropQtNoise(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (vrdn::stationdemo::IsQtNoise(message.toStdString())) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// The whole text as a decimal number from 0 to most; anything else is a
// usage error.
bool ParseWhole(const std::string &text, long most, long *value) {
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || parsed < 0 || parsed > most) {
        return false;
    }
    *value = parsed;
    return true;
}

// A whole number of seconds, 0 to a day.
bool ParseSeconds(const std::string &text, std::chrono::seconds *seconds) {
    constexpr long kDay = 86400;
    long value = 0;
    if (!ParseWhole(text, kDay, &value)) {
        return false;
    }
    *seconds = std::chrono::seconds(value);
    return true;
}

// The large images grow by a quarter MiB each per unit of scale; the bound
// keeps a sample within memory.
constexpr long kMaxScale = 1024;

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

} // namespace

int main(int argc, char **argv) {
    vrdn::stationdemo::SampleOptions sample;
    vrdn::stationdemo::DemoOptions demo;
    bool make = false;
    sample.languageFile = vrdn::platform::ProgramFolder() + "/lng/English.lng";
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--fastboot") {
            sample.fastboot = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string value = argv[++i];
        if (flag == "--make-sample") {
            make = true;
            sample.root = value;
        } else if (flag == "--scale") {
            long scale = 0;
            if (!ParseWhole(value, kMaxScale, &scale)) {
                return Usage();
            }
            sample.scale = static_cast<uint64_t>(scale);
        } else if (flag == "--language") {
            sample.languageFile = value;
        } else if (flag == "--program-folder") {
            demo.programFolder = value;
        } else if (flag == "--start-file") {
            demo.startFile = value;
        } else if (flag == "--grab") {
            demo.grab = value;
        } else if (flag == "--limit") {
            if (!ParseSeconds(value, &demo.limit)) {
                return Usage();
            }
        } else if (flag == "--linger") {
            if (!ParseSeconds(value, &demo.linger)) {
                return Usage();
            }
        } else {
            return Usage();
        }
    }
    if (make) {
        try {
            const auto set = vrdn::stationdemo::MakeSampleImageSet(sample);
            std::printf("%s\n", set.programFolder.c_str());
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "station-demo: %s\n", error.what());
            return 1;
        }
    }
    if (demo.programFolder.empty()) {
        return Usage();
    }
    previousHandler = qInstallMessageHandler(DropQtNoise);
    demo.progress = stdout;
    QApplication application(argc, argv);
    const vrdn::stationdemo::DemoResult result = vrdn::stationdemo::RunDemo(demo);
    if (!result.started) {
        std::fprintf(stderr, "station-demo: the station did not start monitoring\n");
        return 1;
    }
    for (const std::string &line : result.lines) {
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    return result.allDone ? 0 : 1;
}

// station-demo: the flashing station's demo run.
//
//   station-demo --make-sample DIR [--fastboot] [--scale N] [--language FILE]
//       makes DIR/program (settings, language, profile) and DIR/images, and
//       prints the program folder.
//   station-demo --program-folder DIR [--start-file FILE] [--grab PNG] [--limit SECONDS]
//       runs the station there, printing each slot's stage changes and a
//       progress figure meanwhile; exit 0 only when all nine slots are done.
#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stationdemo/SampleImageSet.h"
#include "stationdemo/StationDemo.h"
#include "vrdn/platform/program.h"

namespace {

constexpr int kUsage = 2;
constexpr const char *kUsageText =
    "usage: station-demo --make-sample DIR [--fastboot] [--scale N] [--language FILE]\n"
    "       station-demo --program-folder DIR [--start-file FILE] [--grab PNG] [--limit SECONDS]\n";

// The offscreen platform says on every window that it cannot pass size hints
// on; that line says nothing about the demo and is dropped. Every other
// message goes where Qt would have sent it.
constexpr const char *kSizeHintsNoise = "propagateSizeHints";
QtMessageHandler previousHandler = nullptr;

void DropSizeHintsNoise(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String(kSizeHintsNoise))) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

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
            sample.scale = std::strtoull(value.c_str(), nullptr, 10);
        } else if (flag == "--language") {
            sample.languageFile = value;
        } else if (flag == "--program-folder") {
            demo.programFolder = value;
        } else if (flag == "--start-file") {
            demo.startFile = value;
        } else if (flag == "--grab") {
            demo.grab = value;
        } else if (flag == "--limit") {
            demo.limit = std::chrono::seconds(std::strtol(value.c_str(), nullptr, 10));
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
    previousHandler = qInstallMessageHandler(DropSizeHintsNoise);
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

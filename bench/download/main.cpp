// sorvind_usb_download: TOOL_USBDownloadImageEx of a large plain image over a
// pty against the raw copy rate of a pty, measured in the same run, round by
// round. Prints the best rates and the median ratio against the target; exits
// 1 when a download fails or the phone's flash differs from the image.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PtyCopyRate.h"
#include "UsbImageRate.h"

namespace {
constexpr double kTarget = 0.90;
constexpr double kMiB = 1024.0 * 1024.0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
    const bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const uint64_t bytes = (brief ? 8ULL : 64ULL) << 20;
    const int rounds = brief ? 1 : 5;

    usbbench::UsbImageRate usb(bytes);
    if (!usb.Ready()) {
        std::fprintf(stderr, "sorvind_usb_download: the simulated phone cannot be published\n");
        return 1;
    }
    std::vector<double> raw;
    std::vector<double> download;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double rawSeconds = usbbench::PtyCopySeconds(bytes);
        const double usbSeconds = usb.DownloadSeconds();
        if (rawSeconds <= 0 || usbSeconds <= 0) {
            std::fprintf(stderr, "sorvind_usb_download: round %d failed\n", round + 1);
            return 1;
        }
        raw.push_back(bytes / rawSeconds / kMiB);
        download.push_back(bytes / usbSeconds / kMiB);
        ratios.push_back(rawSeconds / usbSeconds);
    }
    if (!usb.FlashMatches()) {
        std::fprintf(stderr, "sorvind_usb_download: the phone's flash differs from the image\n");
        return 1;
    }
    const double ratio = Median(ratios);
    std::printf("\n");
    std::printf("raw pty copy:                  %8.1f MiB/s (best of %d)\n",
                *std::max_element(raw.begin(), raw.end()), rounds);
    std::printf("TOOL_USBDownloadImageEx plain: %8.1f MiB/s (best of %d, %llu MiB)\n",
                *std::max_element(download.begin(), download.end()), rounds,
                static_cast<unsigned long long>(bytes >> 20));
    std::printf("download / raw (median):       %8.1f %%  (target %.0f %%: %s)\n", ratio * 100, kTarget * 100,
                ratio >= kTarget ? "met" : "not met");
    return 0;
}

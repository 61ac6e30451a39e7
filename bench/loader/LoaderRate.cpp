/*
 * Runs timed VrdnKestrant downloads into a simulated flash loader over a pty. Each public function
 * builds an image and the byte ranges the flash must end up holding, then calls Download. Download
 * makes a fresh folder, publishes the phone as COM7, opens the loader on it, and pre-writes the
 * flash. It times only Flash, then checks the flash and the phone's violations.
 */
#include "LoaderRate.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchFolder.h"
#include "Placement.h"
#include "QuietLogger.h"
#include "kestrant/LoaderManager.h"
#include "kestrant/VrdnKestrant.h"
#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/formats/testing/SparseImageWriter.h"

namespace bench {

namespace {
constexpr int kPort = 7;
constexpr unsigned long kKestrantMode = 0x00006000;
constexpr uint64_t kAddress = 0x10000000;
constexpr uint32_t kBlock = 4096;
constexpr int kRuns = 8;
constexpr uint32_t kGapBlocks = 256;

// The simulated flash loader, its pty reader bound to the phone's CPU.
class PlacedPhone : public vrdn::phonesim::FlashLoaderPhone {
public:
    // Only pins the thread that delivers OnConnect to the phone CPU; the link is not passed on.
    void OnConnect(vrdn::phonesim::Link &) override { RunOn(Side::Phone); }
};

std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>((at * 7 + seed + (at >> 12)) & 0xFF);
    return bytes;
}

// One phone, one loader, one descriptor; the download is the timed part.
DownloadRun Download(const std::string &image, int kind,
                     const std::vector<std::pair<uint64_t, std::string>> &expected) {
    // Each call gets its own folder, which also resets the COM and state environment variables to
    // it.
    BenchFolder folder;
    const std::string file = folder.Write("image.bin", image);
    auto phone = std::make_shared<PlacedPhone>();
    // A lean line: the phone keeps the flash, not every byte it received.
    vrdn::phonesim::PtyTransport pty(phone, {.bytesPerSecond = 0, .keepRawBytes = false});
    DownloadRun run;
    if (!pty.Open() || !pty.Publish(folder.ComDir(), kPort)) {
        std::fprintf(stderr, "cannot publish the simulated phone in %s\n", folder.ComDir().c_str());
        // On any setup failure the run keeps its defaults: seconds -1, result -1, identical false.
        return run;
    }
    Port::PortSetting setting;
    setting.portNumber = kPort;
    setting.baudRate = 921600;
    setting.dataBits = 8;
    setting.portKind = Port::kKindCom;
    QuietLogger logger;
    auto *loader =
        dynamic_cast<VrdnKestrant *>(LoaderManager::GetVrdnKestrant(setting, &logger, kKestrantMode));
    // A nonzero GetPort is treated as failing to open the port.
    if (!loader || loader->GetPort() != 0) {
        std::fprintf(stderr, "cannot open COM%d of the simulated phone\n", kPort);
        return run;
    }
    LoaderBase::Descriptor descriptor;
    char start[32];
    // The start address goes into the descriptor as a hex string, "0x10000000".
    std::snprintf(start, sizeof start, "0x%llx", static_cast<unsigned long long>(kAddress));
    descriptor.SetField(LoaderBase::Descriptor::Field::StartAddress, start);
    descriptor.SetField(LoaderBase::Descriptor::Field::File, file);

    // The flash exists before the download: the simulator's first touch of
    // its pages is not part of what is measured.
    for (const auto &[address, bytes] : expected)
        phone->WriteMemory(address, std::vector<uint8_t>(bytes.size(), 0));

    // The host side is pinned before the clock starts, so the binding itself is not timed.
    RunOn(Side::Host);
    const auto begin = std::chrono::steady_clock::now();
    run.result = loader->Flash(descriptor, kind, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    // Waits up to five seconds before inspecting the phone's state.
    phone->WaitForRequest(std::chrono::seconds(5));
    run.identical = phone->Violations().empty();
    for (const auto &[address, bytes] : expected) {
        const std::vector<uint8_t> flash = phone->ReadMemory(address, bytes.size());
        // The four-iterator std::equal also fails when the lengths differ, so a short read-back
        // counts as a mismatch.
        run.identical =
            run.identical && std::equal(flash.begin(), flash.end(), bytes.begin(), bytes.end(),
                                        [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    }
    LoaderManager::ReleaseLoader(loader);
    return run;
}
} // namespace

// The raw case expects the whole image at kAddress.
DownloadRun RawImageDownload(size_t size) {
    const std::string image = Pattern(size, 1);
    return Download(image, kestrant::kKindRaw, {{kAddress, image}});
}

DownloadRun SparseImageDownload(size_t size) {
    // kRuns RAW chunks of equal size, each followed by a DONT_CARE gap.
    const uint32_t runBlocks = static_cast<uint32_t>(size / kRuns / kBlock);
    vrdn::formats::testing::SparseImageWriter writer(kBlock);
    for (int run = 0; run < kRuns; ++run)
        writer.Raw(Pattern(size_t{runBlocks} * kBlock, 10 + run)).DontCare(kGapBlocks);
    std::vector<std::pair<uint64_t, std::string>> expected;
    for (auto &piece : writer.RawPieces())
        expected.emplace_back(kAddress + piece.flashOffset, std::move(piece.data));
    return Download(writer.Bytes(), kestrant::kKindSparse, expected);
}

} // namespace bench

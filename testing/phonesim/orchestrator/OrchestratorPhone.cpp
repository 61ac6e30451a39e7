/*
 * Runs one simulated phone through its boot stages on a worker thread. First comes a boot ROM line
 * that takes the preloader and flash driver, then an optional U-boot line for fastboot, then a
 * flash loader or fastboot line, each published in turn under the same COM number. Every stage is
 * a fresh PtyTransport made by Connect and withdrawn by Leave. The stage and stop flag are shared
 * under mutex_, and changes are signalled on changed_, so other threads can read GetStage or block
 * in WaitForStage. Settings pick the injected fault and the point where the phone is pulled away.
 */
#include "phonesim/OrchestratorPhone.h"

#include "phonesim/FlashLoaderCodes.h"

#include <functional>
#include <optional>

namespace vrdn::phonesim {

namespace {

// Until checks its condition every 5 ms, and Stop can cut any of those pauses short.
constexpr auto kPollStep = std::chrono::milliseconds(5);
// After success the phone stays long enough for the station to see it done.
constexpr auto kAfterSuccess = std::chrono::milliseconds(1000);
// A fastboot phone that has been idle this long after its flashes is done.
constexpr auto kFastbootIdle = std::chrono::milliseconds(1000);
// The boot ROM stage is over once two images have come over its line: the preloader and the flash
// driver.
constexpr unsigned kPreloaderAndDriver = 2;
constexpr unsigned kUBootImages = 1;
constexpr uint8_t kRefused = flashloader::kFailed;
// Inside the host's pauses between its last RPMB step and its post action.
constexpr auto kPostActionDrop = std::chrono::milliseconds(90);

} // namespace

OrchestratorPhone::OrchestratorPhone(OrchestratorSettings settings) : settings_(std::move(settings)) {}

// Stop joins the worker, so the destructor does not return while Run still uses members.
OrchestratorPhone::~OrchestratorPhone() { Stop(); }

void OrchestratorPhone::PlugIn() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second PlugIn while the thread object is joinable starts nothing.
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    }
}

void OrchestratorPhone::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is set under the lock so that a Pause waiting on changed_ sees it when woken.
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // The port lock and the line are released only after the join, so Run cannot connect a new
    // line after this Leave.
    portLock_.Stop();
    Leave();
}

OrchestratorPhone::Stage OrchestratorPhone::GetStage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stage_;
}

bool OrchestratorPhone::WaitForStage(Stage stage, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true at once if the phone is already in that stage, and false if limit passes
    // without it.
    return changed_.wait_for(lock, limit, [&] { return stage_ == stage; });
}

std::shared_ptr<FlashLoaderPhone> OrchestratorPhone::FlashLoader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flashLoader_;
}

std::shared_ptr<FastbootPhone> OrchestratorPhone::Fastboot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fastboot_;
}

std::vector<uint16_t> OrchestratorPhone::FlashLoaderRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flashLoaderSide_ ? flashLoaderSide_->Requests() : std::vector<uint16_t>{};
}

// The shared pointers are copied under the lock and queried outside it, so no record or phone is
// read while mutex_ is held.
std::vector<std::string> OrchestratorPhone::Violations() const {
    std::vector<std::string> found;
    std::vector<std::shared_ptr<PtyTransport>> lines;
    std::shared_ptr<FlashLoaderPhone> flashLoader;
    std::shared_ptr<FastbootPhone> fastboot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines = lines_;
        flashLoader = flashLoader_;
        fastboot = fastboot_;
    }
    for (const auto &line : lines) {
        for (const std::string &text : line->Record().Violations()) {
            found.push_back(text);
        }
    }
    // The flash loader and fastboot report theirs to the journal as well.
    if (found.empty()) {
        if (flashLoader) {
            found = flashLoader->Violations();
        }
        if (fastboot) {
            for (const std::string &text : fastboot->Violations()) {
                found.push_back(text);
            }
        }
    }
    return found;
}

const char *OrchestratorPhone::StageName(Stage stage) {
    switch (stage) {
    case Stage::Waiting:
        return "waiting";
    case Stage::BootRom:
        return "boot ROM";
    case Stage::UBoot:
        return "U-boot";
    case Stage::FlashLoader:
        return "flash loader";
    case Stage::Fastboot:
        return "fastboot";
    case Stage::Done:
        return "done";
    case Stage::Away:
        return "away";
    case Stage::Stopped:
        return "stopped";
    case Stage::Failed:
        return "failed";
    }
    return "?";
}

void OrchestratorPhone::SetStage(Stage stage) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stage_ = stage;
    }
    changed_.notify_all();
}

// Returns false as soon as Stop is asked for, including when stop_ is already set. True means the
// whole time passed.
bool OrchestratorPhone::Pause(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, time, [this] { return stop_; });
}

// done is checked before each pause, so a condition that is already met returns without waiting.
// False means a stop came first.
template <typename Done> bool OrchestratorPhone::Until(Done done) {
    while (!done()) {
        if (!Pause(kPollStep)) {
            return false;
        }
    }
    return true;
}

// Each connection gets a new transport with the settings' pacing and journal options. On success
// it becomes line_ and is also kept in lines_, so Violations can still read each stage's record
// after its line is gone.
std::shared_ptr<PtyTransport> OrchestratorPhone::Connect(std::shared_ptr<PhoneSide> side) {
    PtyTransport::Options options;
    options.bytesPerSecond = settings_.bytesPerSecond;
    options.keepRawBytes = settings_.keepRawBytes;
    auto line = std::make_shared<PtyTransport>(std::move(side), options);
    // When Open succeeds but Publish fails, nullptr is returned and the new line object is
    // dropped.
    if (!line->Open() || !line->Publish(settings_.comDir, settings_.port, settings_.description)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = line;
    lines_.push_back(line);
    return line;
}

void OrchestratorPhone::Leave() {
    std::shared_ptr<PtyTransport> line;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the line out under the lock makes a second Leave, such as Stop after Run
        // already left, do nothing.
        line.swap(line_);
    }
    if (line) {
        line->Unpublish();
        line->HangUp();
    }
}

// Builds the flash loader side's step faults from settings_.fault. Each entry lists request ids,
// the occurrence that triggers it and the faults to apply.
std::vector<OrchestratorStepFault> OrchestratorPhone::StepFaults() const {
    using namespace flashloader;
    FlashLoaderFaults refuse;
    refuse.refusal = kRefused;
    switch (settings_.fault) {
    case OrchestratorFault::Backup:
        // Refuses the first upload request of either kind.
        return {{{kUploadReq, kUploadReqSector}, 1, refuse}};
    case OrchestratorFault::Erase: {
        // An erase has no refusal: the phone drops the line instead of its answer.
        FlashLoaderFaults drop;
        drop.hangUpAfterReplies = 0;
        return {{{kCleanReq, kCleanReqSector}, 1, drop}};
    }
    case OrchestratorFault::ImageChecksum: {
        FlashLoaderFaults wrong;
        wrong.finishedWord = SumWord::Wrong;
        // Fires on the start request after the restores. With restoreCount 2 it fires on the third
        // matching start request.
        return {{{kStartReq, kStartReqSector}, settings_.restoreCount + 1, wrong}};
    }
    case OrchestratorFault::RpmbKey:
        return {{{kRpmbKey}, 1, refuse}};
    case OrchestratorFault::PostAction: {
        // The post action has no reply: the phone drops the line after the
        // last RPMB exchange, before the host's auto-close or reset.
        OrchestratorStepFault drop{{kImeiDownload}, 1, {}};
        drop.dropAfterExchange = true;
        drop.dropDelay = kPostActionDrop;
        return {drop};
    }
    // PreloaderRefused and PortNotOpening are handled in Run instead. None, like any other value,
    // gives no step faults.
    default:
        return {};
    }
}

void OrchestratorPhone::Run() {
    // Boot ROM: preloader, then flash driver, over one connection.
    BootRomV1Phone::Behaviour behaviour;
    // A refused preloader comes from a wrong answer to its address.
    if (settings_.fault == OrchestratorFault::PreloaderRefused) {
        behaviour.addressAnswer = BootRomV1Phone::kAddrWrong;
    }
    auto bootRom = std::make_shared<BootRomV1Phone>(behaviour, bootRomMemory_);
    auto line = Connect(bootRom);
    if (!line) {
        SetStage(Stage::Failed);
        return;
    }
    SetStage(Stage::BootRom);
    if (settings_.fault == OrchestratorFault::PortNotOpening) {
        // The port lock is only ever started on the boot ROM line, using the slave's path and
        // descriptor.
        portLock_.Start(line->SlavePath(), line->SlaveDescriptor());
    }
    const bool pullInStage = settings_.pull == OrchestratorPull::BootRomStage;
    // Pulling in this stage ends it once pullAfterBytes bytes have come from the host, even before
    // both images are in.
    if (!Until([&] {
            return bootRom->ImagesDone() >= kPreloaderAndDriver ||
                   (pullInStage && line->BytesReceived() >= settings_.pullAfterBytes);
        })) {
        SetStage(Stage::Stopped);
        return;
    }
    // The host reads the boot ROM's last answer before the phone reboots.
    Pause(settings_.replugDelay);
    Leave();
    // A pulled phone never comes back: the thread ends in Away with no further line.
    if (pullInStage || settings_.pull == OrchestratorPull::BetweenStages) {
        SetStage(Stage::Away);
        return;
    }
    // The result of the first pause is ignored, so a stop during it is seen by this pause, which
    // then returns false at once.
    if (!Pause(settings_.replugDelay)) {
        SetStage(Stage::Stopped);
        return;
    }

    if (settings_.fastboot) {
        // The U-boot line gets its own memory and default behaviour, and one image ends its stage.
        auto uBoot = std::make_shared<BootRomV1Phone>(BootRomV1Phone::Behaviour{}, uBootMemory_);
        if (!Connect(uBoot)) {
            SetStage(Stage::Failed);
            return;
        }
        SetStage(Stage::UBoot);
        if (!Until([&] { return uBoot->ImagesDone() >= kUBootImages; })) {
            SetStage(Stage::Stopped);
            return;
        }
        Pause(settings_.replugDelay);
        Leave();
        if (!Pause(settings_.replugDelay)) {
            SetStage(Stage::Stopped);
            return;
        }
    }

    std::shared_ptr<PhoneSide> side;
    std::function<bool()> finished;
    if (settings_.fastboot) {
        auto phone = std::make_shared<FastbootPhone>();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fastboot_ = phone;
        }
        side = phone;
        // Done once it rebooted, or once it flashed and then waited a while.
        auto idleSince = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        finished = [phone, idleSince] {
            if (phone->HasLeft()) {
                return true;
            }
            // No flash yet, or a phone not waiting for a command at this check, restarts the idle
            // clock. Done means the phone was flashed and then idle across checks for 1000 ms in a
            // row.
            if (phone->Flashes().empty() || !phone->WaitForCommand(std::chrono::milliseconds(0))) {
                idleSince->reset();
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            if (!*idleSince) {
                *idleSince = now;
            }
            return now - **idleSince >= kFastbootIdle;
        };
    } else {
        auto phone = std::make_shared<FlashLoaderPhone>(settings_.memorySize, settings_.flashLoader);
        // The flash content is written before the line exists, so it is already there for the
        // host's first request.
        for (const auto &[address, bytes] : settings_.flashContent) {
            phone->WriteMemory(address, bytes);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            flashLoader_ = phone;
        }
        auto loaderSide = std::make_shared<OrchestratorFlashLoaderSide>(phone, StepFaults());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            flashLoaderSide_ = loaderSide;
        }
        side = loaderSide;
        finished = [phone] { return phone->AutoCloses() > 0 || phone->Resets() > 0 || phone->HasLeft(); };
    }
    line = Connect(side);
    if (!line) {
        SetStage(Stage::Failed);
        return;
    }
    SetStage(settings_.fastboot ? Stage::Fastboot : Stage::FlashLoader);
    const bool pullInPartition = settings_.pull == OrchestratorPull::PartitionStage;
    // A hang-up also ends the stage, such as the drop armed by the flash loader side after its
    // exchange.
    if (!Until([&] {
            return finished() || line->HungUp() ||
                   (pullInPartition && line->BytesReceived() >= settings_.pullAfterBytes);
        })) {
        SetStage(Stage::Stopped);
        return;
    }
    if (pullInPartition) {
        Leave();
        SetStage(Stage::Away);
        return;
    }
    SetStage(Stage::Done);
    // A phone that reset has gone; one that closed its download stays.
    if (line->HungUp()) {
        Leave();
        return;
    }
    // Only a pull after success takes the phone away, after kAfterSuccess and only if Stop does
    // not come first. Otherwise the line stays until Stop calls Leave.
    if (settings_.pull == OrchestratorPull::AfterSuccess && Pause(kAfterSuccess)) {
        Leave();
        SetStage(Stage::Away);
    }
}

} // namespace vrdn::phonesim

#include "tarrowin/Slot.h"

#include <climits>
#include <cstring>

#include "vrdn/formats/ModeWord.h"

namespace tarrowin {

namespace {

// The mode word as a value (Slot::ModeWord is the slot's stored one).
using Mode = vrdn::formats::ModeWord;

// A set of states as bits; a state beyond the set's range is in none.
using StateSet = uint32_t;
constexpr StateSet kAny = ~StateSet{0};
constexpr StateSet States(std::initializer_list<int> states) {
    StateSet set = 0;
    for (int state : states) {
        set |= StateSet{1} << state;
    }
    return set;
}
constexpr bool Holds(StateSet set, int state) {
    if (set == kAny) {
        return true;
    }
    return state >= 0 && state < 32 && (set & (StateSet{1} << state)) != 0;
}

constexpr int kKeep = -1;

enum class Word { Keep, FromEvent, ForUBoot };
enum class Boot { Any, UBoot };

struct Row {
    int event;
    StateSet from;
    Boot boot;
    const char *log;
    int to; // kKeep: unchanged
    Word word;
    Slot::Action action;
};

// The first row that matches the event, the state and the boot mode wins.
constexpr Row kTable[] = {
    {Slot::Arrival, States({Slot::Idle, Slot::Failed}), Boot::Any, "Device Arrival", Slot::Arrived,
     Word::Keep, Slot::Action::None},
    {Slot::Arrival, kAny, Boot::Any, "Device Arrival", kKeep, Word::Keep, Slot::Action::None},
    {Slot::Program, kAny, Boot::Any, "FlashImage starts", kKeep, Word::Keep, Slot::Action::None},
    {Slot::BootRom, States({Slot::Arrived, Slot::OtpWritten, Slot::PreloaderLoaded}), Boot::Any,
     "InitDownloadMode", kKeep, Word::FromEvent, Slot::Action::StartBootRomJob},
    {Slot::BootRom, States({Slot::FlashDriverLoaded}), Boot::UBoot, "InitDownloadMode", kKeep, Word::ForUBoot,
     Slot::Action::StartBootRomJob},
    {Slot::BootRom, States({Slot::FlashDriverLoaded, Slot::UBootLoaded}), Boot::Any, "FlashImage starts at",
     kKeep, Word::FromEvent, Slot::Action::StartPartitionJob},
    {Slot::BootRom, kAny, Boot::Any, nullptr, kKeep, Word::FromEvent, Slot::Action::None},
    {Slot::Removal, States({Slot::Working}), Boot::Any, "Device removed", Slot::Failed, Word::Keep,
     Slot::Action::None},
    // Between boot-ROM stages the phone leaves and comes back.
    {Slot::Removal,
     States({3, Slot::OtpWritten, Slot::PreloaderLoaded, Slot::FlashDriverLoaded, Slot::UBootLoaded,
             Slot::Failed}),
     Boot::Any, "Device removed", kKeep, Word::Keep, Slot::Action::None},
    {Slot::Removal, kAny, Boot::Any, "Device removed", Slot::Idle, Word::Keep, Slot::Action::None},
};

constexpr int64_t kPercent = 100;
constexpr int kBeyondTotalPercent = 120;
constexpr int kAfterStartError = 1;

} // namespace

void Slot::ResetForStart() {
    state_.store(Idle, kOrder);
    percent_.store(0, kOrder);
    lastError_.store(kAfterStartError, kOrder);
}

Slot::Transition Slot::OnDeviceEvent(int deviceInfoWord, int bootMode) {
    const Mode event(static_cast<uint32_t>(deviceInfoWord));
    const int state = State();
    Transition transition;
    transition.before = state;
    for (const Row &row : kTable) {
        if (static_cast<uint32_t>(row.event) != event.Event() || !Holds(row.from, state) ||
            (row.boot == Boot::UBoot && bootMode != kUBootBootMode)) {
            continue;
        }
        const Mode word = Mode::Compose(static_cast<uint32_t>(state), event.Value());
        if (row.word == Word::FromEvent) {
            modeWord_.store(word.Value(), kOrder);
        } else if (row.word == Word::ForUBoot) {
            modeWord_.store(word.WithOtp(Otp()).Value(), kOrder);
        }
        if (row.to != kKeep) {
            state_.store(row.to, kOrder);
        }
        transition.log = row.log;
        transition.action = row.action;
        break;
    }
    return transition;
}

void Slot::BeginBootRomJob() { percent_.store(0, kOrder); }

void Slot::BootRomJobCreated() {
    otp_.store(Mode(ModeWord()).OtpBlank(), kOrder);
    byteCounter_.store(0, kOrder);
}

void Slot::BeginPartitionJob() {
    state_.store(Working, kOrder);
    percent_.store(0, kOrder);
}

void Slot::OnProgress(unsigned bytes, int64_t total) {
    if (total <= 0) {
        return;
    }
    const uint64_t counter = byteCounter_.fetch_add(bytes, kOrder) + bytes;
    const int64_t percent = static_cast<int64_t>(counter) * kPercent / total;
    percent_.store(percent > INT_MAX ? INT_MAX : static_cast<int>(percent), kOrder);
    if (percent > kBeyondTotalPercent) {
        state_.store(BeyondTotal, kOrder);
    }
}

} // namespace tarrowin

/*
 * Runs each slot's state machine, driven by device events, job messages and byte progress. Each
 * entry point becomes a Cause that goes to Apply. Under the slot's mutex, Apply takes the first
 * kTable row that matches the cause, the current state and the boot mode. It then stores the new
 * state, mode word, percent and last error as that row says. It returns the state before, the
 * row's log text and an Action, and the caller carries out that action. Progress adds up the bytes
 * counted since BootRomJobCreated into a percent, and above 120 % it moves the slot to
 * BeyondTotal.
 */
#include "tarrowin/Slot.h"

#include <climits>
#include <cstring>

#include "vrdn/formats/DeviceInfoWord.h"
#include "vrdn/formats/ModeWord.h"

namespace tarrowin {

namespace {

// The mode word as a value (Slot::ModeWord is the slot's stored one).
using Mode = vrdn::formats::ModeWord;

// A set of states as bits; a state beyond the set's range is in none.
using StateSet = uint32_t;
// kAny has every bit set, and Holds treats it as matching every state, even those a 32-bit set
// cannot hold.
constexpr StateSet kAny = ~StateSet{0};
constexpr StateSet States(std::initializer_list<int> states) {
    StateSet set = 0;
    for (int state : states) {
        set |= StateSet{1} << state;
    }
    return set;
}
// Example: States({1, 3}) is 0b1010. Holds on it is true for 3 and false for 2. A negative state
// or one of 32 or more is never held unless the set is kAny.
constexpr bool Holds(StateSet set, int state) {
    if (set == kAny) {
        return true;
    }
    return state >= 0 && state < 32 && (set & (StateSet{1} << state)) != 0;
}

// The first row that matches the cause, the state and the boot mode wins.
constexpr int kKeep = -1;
// kFromJob makes Apply store the event's value itself as the new state, so a JobState message can
// set any number.
constexpr int kFromJob = -2; // the state the job's message names

// Keep leaves the stored mode word alone, FromEvent stores Compose(state, value), and ForUBoot
// stores that word with the slot's Otp mark added.
enum class Word { Keep, FromEvent, ForUBoot };
enum class Boot { Any, UBoot };
// What an event does beside the state.
enum class Also { Nothing, ClearPercent, ClearPercentAndError, KeepError };

using Cause = Slot::Cause;

// Apply reads rows in order, so a cause's kAny row must come after its narrower rows or it would
// hide them.
struct Row {
    Cause cause;
    StateSet from;
    Boot boot;
    const char *log;
    int to; // kKeep: unchanged
    Word word;
    Slot::Action action;
    Also also;
};

// Traces: Removal while Working gives Failed; while OtpWritten it keeps the state; while Idle or
// Arrived it falls to the last Removal row and gives Idle. BootRom in FlashDriverLoaded with the
// U-Boot boot mode stores the word with Otp and starts a boot-ROM job; any other boot mode reaches
// the next row and starts the partition job.
constexpr Row kTable[] = {
    {Cause::Arrival, States({Slot::Idle, Slot::Failed}), Boot::Any, "Device Arrival", Slot::Arrived,
     Word::Keep, Slot::Action::None, Also::Nothing},
    {Cause::Arrival, kAny, Boot::Any, "Device Arrival", kKeep, Word::Keep, Slot::Action::None, Also::Nothing},
    {Cause::Program, kAny, Boot::Any, "FlashImage starts", kKeep, Word::Keep, Slot::Action::None,
     Also::Nothing},
    {Cause::BootRom, States({Slot::Arrived, Slot::OtpWritten, Slot::PreloaderLoaded}), Boot::Any,
     "InitDownloadMode", kKeep, Word::FromEvent, Slot::Action::StartBootRomJob, Also::Nothing},
    {Cause::BootRom, States({Slot::FlashDriverLoaded}), Boot::UBoot, "InitDownloadMode", kKeep,
     Word::ForUBoot, Slot::Action::StartBootRomJob, Also::Nothing},
    {Cause::BootRom, States({Slot::FlashDriverLoaded, Slot::UBootLoaded}), Boot::Any, "FlashImage starts at",
     kKeep, Word::FromEvent, Slot::Action::StartPartitionJob, Also::Nothing},
    {Cause::BootRom, kAny, Boot::Any, nullptr, kKeep, Word::FromEvent, Slot::Action::None, Also::Nothing},
    {Cause::Removal, States({Slot::Working}), Boot::Any, "Device removed", Slot::Failed, Word::Keep,
     Slot::Action::None, Also::Nothing},
    // Between boot-ROM stages the phone leaves and comes back.
    {Cause::Removal,
     States({Slot::DrawnAsWorking, Slot::OtpWritten, Slot::PreloaderLoaded, Slot::FlashDriverLoaded,
             Slot::UBootLoaded, Slot::Failed}),
     Boot::Any, "Device removed", kKeep, Word::Keep, Slot::Action::None, Also::Nothing},
    {Cause::Removal, kAny, Boot::Any, "Device removed", Slot::Idle, Word::Keep, Slot::Action::None,
     Also::Nothing},
    // "Start": idle, no progress, last error code 1.
    {Cause::Start, kAny, Boot::Any, nullptr, Slot::Idle, Word::Keep, Slot::Action::None,
     Also::ClearPercentAndError},
    {Cause::PartitionJobBegins, kAny, Boot::Any, nullptr, Slot::Working, Word::Keep, Slot::Action::None,
     Also::ClearPercent},
    // No loader, or a job that did not start in time.
    {Cause::JobNotStarted, kAny, Boot::Any, nullptr, Slot::Failed, Word::Keep, Slot::Action::None,
     Also::Nothing},
    // A job's message may name any number.
    {Cause::JobState, kAny, Boot::Any, nullptr, kFromJob, Word::Keep, Slot::Action::None, Also::Nothing},
    {Cause::JobError, kAny, Boot::Any, nullptr, kKeep, Word::Keep, Slot::Action::None, Also::KeepError},
    {Cause::BeyondTotal, kAny, Boot::Any, nullptr, Slot::BeyondTotal, Word::Keep, Slot::Action::None,
     Also::Nothing},
};

// An int64_t, so counter * 100 in OnProgress is computed in 64 bits.
constexpr int64_t kPercent = 100;
constexpr int kBeyondTotalPercent = 120;
constexpr int kAfterStartError = 1;

} // namespace

// The Start row sets Idle, zeroes the percent and sets the last error to kAfterStartError.
void Slot::ResetForStart() { Apply(Cause::Start, 0); }

// Only these four events reach the table, and each is passed on as a Cause of the same number. Any
// other event leaves the slot untouched and returns a transition with only the state before filled
// in.
Slot::Transition Slot::OnDeviceEvent(int deviceInfoWord, int bootMode) {
    const auto event = vrdn::formats::DeviceInfoWord(static_cast<uint32_t>(deviceInfoWord)).Event();
    switch (event) {
    case Arrival:
    case Removal:
    case BootRom:
    case Program:
        return Apply(static_cast<Cause>(event), deviceInfoWord, bootMode);
    default: {
        Transition none;
        none.before = State();
        return none;
    }
    }
}

void Slot::JobNotStarted() { Apply(Cause::JobNotStarted, 0); }

void Slot::OnJobError(int code) { Apply(Cause::JobError, code); }

void Slot::OnJobState(int state) { Apply(Cause::JobState, state); }

// The lock covers the lookup and every store. If no row matches, nothing changes and only the
// state before is returned.
Slot::Transition Slot::Apply(Cause cause, int value, int bootMode) {
    std::lock_guard<std::mutex> hold(table_);
    const int state = State();
    Transition transition;
    transition.before = state;
    for (const Row &row : kTable) {
        if (row.cause != cause || !Holds(row.from, state) ||
            (row.boot == Boot::UBoot && bootMode != kUBootBootMode)) {
            continue;
        }
        // The word is built from the state before this event, not the new state. It is stored only
        // by FromEvent and ForUBoot rows.
        const Mode word = Mode::Compose(static_cast<uint32_t>(state), static_cast<uint32_t>(value));
        if (row.word == Word::FromEvent) {
            modeWord_.store(word.Value(), kOrder);
        } else if (row.word == Word::ForUBoot) {
            modeWord_.store(word.WithOtp(Otp()).Value(), kOrder);
        }
        switch (row.also) {
        case Also::Nothing:
            break;
        case Also::ClearPercentAndError:
            lastError_.store(kAfterStartError, kOrder);
            // Start also needs the percent cleared, so it falls into the next case.
            [[fallthrough]];
        case Also::ClearPercent:
            percent_.store(0, kOrder);
            break;
        case Also::KeepError:
            lastError_.store(value, kOrder);
            break;
        }
        // The state is stored last, after the word, percent and error that go with it.
        if (row.to == kFromJob) {
            state_.store(value, kOrder);
        } else if (row.to != kKeep) {
            state_.store(row.to, kOrder);
        }
        transition.log = row.log;
        transition.action = row.action;
        break;
    }
    return transition;
}

// Only the percent is zeroed here. The byte counter goes on counting until BootRomJobCreated
// resets it.
void Slot::BeginBootRomJob() { percent_.store(0, kOrder); }

// The OTP mark is taken from the mode word that the last BootRom event stored.
void Slot::BootRomJobCreated() {
    otp_.store(Mode(ModeWord()).OtpBlank(), kOrder);
    byteCounter_.store(0, kOrder);
}

void Slot::BeginPartitionJob() { Apply(Cause::PartitionJobBegins, 0); }

// Example: total 1000, then chunks of 600 and 700, give a counter of 1300. 1300 * 100 / 1000 is
// 130, which is stored and is above 120, so the slot moves to BeyondTotal. A total of zero or less
// is ignored and no bytes are counted.
void Slot::OnProgress(unsigned bytes, int64_t total) {
    if (total <= 0) {
        return;
    }
    const uint64_t counter = byteCounter_.fetch_add(bytes, kOrder) + bytes;
    const int64_t percent = static_cast<int64_t>(counter) * kPercent / total;
    // Clamped, so a percent beyond int range is stored as INT_MAX.
    percent_.store(percent > INT_MAX ? INT_MAX : static_cast<int>(percent), kOrder);
    if (percent > kBeyondTotalPercent) {
        Apply(Cause::BeyondTotal, 0);
    }
}

} // namespace tarrowin

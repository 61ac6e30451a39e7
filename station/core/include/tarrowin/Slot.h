#pragma once
// One of the nine slots and its state machine. Device events, the jobs'
// messages, a job that did not start and progress beyond the total all go
// through one transition table, the only writer of the slot's state; device
// events come out as the action the station takes. Events come from the UI
// thread, the port library's threads and the job threads: the table runs one
// event at a time, and each field is atomic, so a reader sees a whole value.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tarrowin {

inline constexpr int kSlotCount = 9;

class Slot {
public:
    // Room for 15 characters and the terminator.
    static constexpr size_t kPcbImeiSize = 20;
    static constexpr size_t kPcbImeiLength = 15;

    // The states a slot goes through; a job's message may set any number.
    enum State : int {
        Idle = 0,
        Arrived = 1,
        Working = 2,
        // Sent by nobody; the grid draws it as working, and a removal keeps
        // it as it keeps the stages between boot-ROM jobs.
        DrawnAsWorking = 3,
        OtpWritten = 4,
        PreloaderLoaded = 5,
        FlashDriverLoaded = 6,
        UBootLoaded = 7,
        Done = 8,
        Failed = 9,
        BeyondTotal = 12,
    };

    // The device events (bits 8 to 11 of the device word).
    enum Event : int { Arrival = 1, Removal = 2, BootRom = 3, Program = 4 };

    enum class Action { None, StartBootRomJob, StartPartitionJob };

    // What one device event did: the state before it, the text to log
    // (null: nothing), and what the station is to start.
    struct Transition {
        int before = 0;
        const char *log = nullptr;
        Action action = Action::None;
    };

    // The boot mode whose flash-driver state goes on to the U-boot job.
    static constexpr int kUBootBootMode = 3;

    int Port() const { return port_.load(kOrder); }
    int State() const { return state_.load(kOrder); }
    int Percent() const { return percent_.load(kOrder); }
    int LastError() const { return lastError_.load(kOrder); }
    uint64_t ByteCounter() const { return byteCounter_.load(kOrder); }
    bool Otp() const { return otp_.load(kOrder); }
    uint32_t ModeWord() const { return modeWord_.load(kOrder); }
    // The PCB/IMEI text; UI thread only.
    char *PcbImei() { return pcbImei_; }
    const char *PcbImei() const { return pcbImei_; }

    // From the settings file; 0 leaves the slot matching no event.
    void Configure(int port) { port_.store(port, kOrder); }
    // "Start": idle, no progress, last error code 1.
    void ResetForStart();

    // A device event of this slot's port, by the transition table.
    Transition OnDeviceEvent(int deviceInfoWord, int bootMode);

    // A boot-ROM-stage job is about to be created: no progress yet.
    void BeginBootRomJob();
    // Its loader is had: the OTP flag follows the word, the count restarts.
    void BootRomJobCreated();
    // A partition-stage job is about to be created.
    void BeginPartitionJob();
    // No loader, or a job that did not start in time.
    void JobNotStarted();

    // The two window messages.
    void OnJobError(int code);
    void OnJobState(int state);

    // Bytes sent towards a total; nothing is counted without a total.
    void OnProgress(unsigned bytes, int64_t total);

    // What reaches the transition table: the four device events (their
    // numbers are the word's event field) and what the jobs and the station
    // report.
    enum class Cause : int {
        Arrival = 1,
        Removal = 2,
        BootRom = 3,
        Program = 4,
        Start = 16,
        PartitionJobBegins,
        JobNotStarted,
        JobState,
        JobError,
        BeyondTotal,
    };

private:
    static constexpr std::memory_order kOrder = std::memory_order_relaxed;

    // One event through the table: `value` is the device word, the job's
    // state or its error code.
    Transition Apply(Cause cause, int value, int bootMode = 0);

    std::mutex table_;

    std::atomic<int> port_{0};
    std::atomic<int> state_{Idle};
    std::atomic<int> percent_{0};
    char pcbImei_[kPcbImeiSize] = {};
    std::atomic<int> lastError_{0};
    std::atomic<uint64_t> byteCounter_{0};
    std::atomic<bool> otp_{false};
    std::atomic<uint32_t> modeWord_{0};
};

} // namespace tarrowin

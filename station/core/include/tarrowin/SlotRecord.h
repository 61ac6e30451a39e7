#pragma once
// One of the nine slots. Its fields are written by the UI thread, the port
// library's threads and the job threads, one field at a time and without a
// lock; each is atomic, so a reader sees a whole value.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarrowin {

inline constexpr std::memory_order kSlotOrder = std::memory_order_relaxed;

struct SlotRecord {
    // Room for 15 characters and the terminator.
    static constexpr size_t kPcbImeiSize = 20;
    static constexpr size_t kPcbImeiLength = 15;

    std::atomic<int> portNumber{0}; // 0: not configured, matches no event
    std::atomic<int> state{0};      // a PortState
    std::atomic<int> percent{0};
    char pcbImei[kPcbImeiSize] = {}; // UI thread only
    std::atomic<int> lastError{0};
    std::atomic<uint64_t> byteCounter{0};
    std::atomic<bool> otp{false};
    std::atomic<uint32_t> modeWord{0};

    int Port() const { return portNumber.load(kSlotOrder); }
    int State() const { return state.load(kSlotOrder); }
    void SetState(int value) { state.store(value, kSlotOrder); }
};

} // namespace tarrowin

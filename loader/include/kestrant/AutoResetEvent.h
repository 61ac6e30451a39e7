#pragma once
// An event that lets one waiter through per Set and then closes again.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "kestrant/Export.h"

class KESTRANT_API AutoResetEvent {
public:
    void Set();
    void Reset();
    // True when the event was set within the time (the event is then reset).
    bool WaitFor(uint32_t milliseconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bSet = false;
};

/*
 * A flag that one WaitFor consumes: Set raises it and wakes one waiter, and WaitFor lowers it and
 * returns true, or returns false once the time runs out.
 */
#include "kestrant/AutoResetEvent.h"

#include <chrono>

void AutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_bSet = true;
    }
    m_Changed.notify_one();
}

void AutoResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_bSet = false;
}

bool AutoResetEvent::WaitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bSet; })) {
        return false;
    }
    m_bSet = false;
    return true;
}

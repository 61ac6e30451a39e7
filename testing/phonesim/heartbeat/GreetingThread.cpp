/*
 * Runs the greeting on its own thread. The thread waits for the host to put the line into raw
 * mode, pauses, then sends the bytes once. It checks the stop flag throughout, so Stop can end it
 * early and join it.
 */
#include "phonesim/GreetingThread.h"

#include "phonesim/HostLine.h"

namespace vrdn::phonesim {

namespace {
constexpr auto kLongestSetUp = std::chrono::seconds(30);
} // namespace

void GreetingThread::Start(Link &link, int lineFd, std::vector<uint8_t> bytes,
                           std::chrono::milliseconds pause) {
    if (bytes.empty()) {
        return;
    }
    // link is captured by reference, so it must outlive the thread. Stop joins the thread.
    thread_ = std::thread([this, &link, lineFd, bytes = std::move(bytes), pause] {
        const auto stopped = [this] { return stop_.load(); };
        if (!WaitForHostLine(
                lineFd, [](const HostLineSettings &line) { return line.raw; }, kLongestSetUp, stopped)) {
            return;
        }
        const auto until = std::chrono::steady_clock::now() + pause;
        // 1 ms steps mean Stop waits at most about a millisecond during the pause.
        while (!stopped() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!stopped()) {
            link.Record().Note("greeting sent");
            link.Send(bytes);
        }
    });
}

void GreetingThread::Stop() {
    stop_ = true;
    // Joining from the thread itself would throw.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

} // namespace vrdn::phonesim

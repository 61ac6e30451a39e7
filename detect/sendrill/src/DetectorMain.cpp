/*
 * Runs one detection: reads the time-out, creates the done event, starts the window thread with
 * factories from the DetectorSetup and waits up to doneWait for its signal. The thread is joined
 * before the event is closed. Exit 0 needs both the signal and a found target.
 */
#include "DetectorMain.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <system_error>
#include <unistd.h>

#include "DetectorWindow.h"
#include "TimeoutArgument.h"

namespace vrdn::sendrill {

namespace {

// True when the event was signalled within the wait.
bool WaitSignalled(int event, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{event, POLLIN, 0};
        // A negative count would make poll wait without end, so it is clamped to 0.
        const int ready = poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) {
            return true;
        }
        // A signal that interrupts poll retries with the time left; a time-out or any other error
        // gives false.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

int DetectorMain(int argc, char **argv, const DetectorSetup &setup) {
    const int timeoutSeconds = TimeoutArgument::Seconds(argc > 1 ? argv[1] : nullptr);
    const int done = setup.makeDoneEvent();
    if (done < 0) {
        std::fputs("\n Fialed to create event.\n", setup.out);
        std::fflush(setup.out);
        return 1;
    }
    const auto tree = setup.makeUsbTree();
    DetectorWindow window(timeoutSeconds, setup.makeEventSource(), setup.makeTickTimer(), *tree, setup.err);
    std::thread thread;
    try {
        thread = setup.startThread([&window, done] { window.DetectorWindowThread(done); });
    } catch (const std::system_error &) {
        std::fputs("\n Fialed to create Thread.\n", setup.out);
        std::fflush(setup.out);
        close(done);
        return 1;
    }
    const bool signalled = WaitSignalled(done, setup.doneWait);
    if (!signalled) {
        // A thread is never left running: it is told to stop and waited for.
        window.Stop();
    }
    thread.join();
    close(done);
    return signalled && window.TargetFound() == 1 ? 0 : 1;
}

} // namespace vrdn::sendrill

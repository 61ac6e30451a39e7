#pragma once
// What the demo prints while the phones are flashed: a line per slot as it
// changes stage ("DIAG3 COM13: preloader loaded") and, every few seconds, a
// figure for all slots ("progress: 42% (3 done, 1 failed, 5 to go)").

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace vrdn::stationdemo {

struct SlotReading {
    int port = 0;
    int state = 0; // a PortState value
    int percent = 0;
};

class DemoProgress {
public:
    using Clock = std::chrono::steady_clock;

    DemoProgress(std::FILE *out, std::chrono::milliseconds every) : out_(out), every_(every) {}

    // The slots in grid order, read at `now`. A slot's first reading prints
    // nothing while it is idle.
    void Observe(const std::vector<SlotReading> &slots, Clock::time_point now);

    // "preloader loaded" and the like; "state N" for a state without a name.
    static std::string StageName(int state);

private:
    void PrintFigure(const std::vector<SlotReading> &slots) const;

    std::FILE *out_;
    std::chrono::milliseconds every_;
    std::vector<int> states_;
    Clock::time_point nextFigure_{};
};

} // namespace vrdn::stationdemo

#pragma once
// A job event sink that runs the station's handlers on the sending thread
// (tests and the benchmark; the dialog queues them to its own thread).

#include "kestrant/IJobEventSink.h"

namespace tarrowin {

class Station;

class DirectSink : public IJobEventSink {
public:
    explicit DirectSink(Station &station) : station_(station) {}
    void OnDeviceError(unsigned port, unsigned long code) override;
    void OnDeviceState(unsigned port, int state) override;

private:
    Station &station_;
};

} // namespace tarrowin

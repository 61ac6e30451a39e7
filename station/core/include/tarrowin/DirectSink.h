#pragma once
// A job event sink that runs the station's handlers on the sending thread
// (tests and the benchmark; the dialog queues them to its own thread).

#include "kestrant/IJobEventSink.h"

namespace tarrowin {

class StationState;

class DirectSink : public IJobEventSink {
public:
    explicit DirectSink(StationState &station) : station_(station) {}
    void OnDeviceError(unsigned port, unsigned long code) override;
    void OnDeviceState(unsigned port, int state) override;

private:
    StationState &station_;
};

} // namespace tarrowin

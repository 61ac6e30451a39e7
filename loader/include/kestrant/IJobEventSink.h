#pragma once
// Where a flashing job reports: the station's slot grid. Each call returns
// only once the receiver has handled it; the library never calls it while
// holding one of its locks.

#include "kestrant/Export.h"

// The window messages these calls stand for.
inline constexpr unsigned WM_DEVICE_ERROR = 1035;
inline constexpr unsigned WM_DEVICE_STATE = 1036;

// Slot states a job reports.
namespace PortState {
inline constexpr int Idle = 0;
inline constexpr int Arrived = 1;
inline constexpr int Working = 2;
inline constexpr int OtpWritten = 4;
inline constexpr int PreloaderLoaded = 5;
inline constexpr int FlashDriverLoaded = 6;
inline constexpr int UBootLoaded = 7;
inline constexpr int Done = 8;
inline constexpr int Failed = 9;
inline constexpr int BeyondTotal = 12;
} // namespace PortState

class KESTRANT_API IJobEventSink {
public:
    virtual ~IJobEventSink();
    virtual void OnDeviceError(unsigned port, unsigned long code) = 0;
    virtual void OnDeviceState(unsigned port, int state) = 0;
};

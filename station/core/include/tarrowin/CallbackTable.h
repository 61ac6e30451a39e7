#pragma once
// The port library and the loader library call the station through plain
// function pointers without user data; this one table, keyed by port
// number, leads each call to the station whose slot has that port. Events
// of ports no slot has go to the station watching the device manager.

#include "halvex/DeviceManager.h"

namespace tarrowin {

class Station;

class CallbackTable {
public:
    // Routes station's slot ports, and every other port, to it.
    static void Bind(Station &station);
    static void Unbind(const Station &station);
    static Station *Find(int port);

    // RemoveableDeviceEventHandler: user data (ignored), port, word, flag (ignored).
    static void OnNewDeviceDetected(void *userData, int port, DeviceInfoWord *word, bool flag);
    // UpdateProgressEventHandler.
    static void UpdateProgress(int port, unsigned bytes);
};

} // namespace tarrowin

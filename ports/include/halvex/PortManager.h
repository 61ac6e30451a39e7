#pragma once
// The port registry: one Port per port number and kind, handed to every
// caller, closed and deleted on release; the serial device list, the WinUSB
// mapping numbers (kept in "USBMapping") and the GPIB instrument scan.

#include "halvex/Export.h"
#include "halvex/Port.h"

class ILogger;

class HALVEX_API PortManager {
public:
    static constexpr int kMaxDevices = 100;
    static constexpr int kMaxPath = 255;

    PortManager();
    ~PortManager();
    PortManager &operator=(const PortManager &other);

    static Port *GetPort(const Port::PortSetting &setting, ILogger *logger);
    static void ReleasePort(Port *port);
    static void ReleaseAllPorts();
    static bool IsPortAlive(int number);
    static int EnumerateSerialDevices();
    // Valid until the next enumeration.
    static char *GetSerialPortFriendlyName(int number);
    static bool GetSerialDeviceList(Port::DevInfo *list, int capacity, int *count);
    static int ScanGpibInstruments();
    static bool GetGpibInstruments(Port::DevInfo *list, int capacity, int *count);
    static unsigned GetMappingNum(const char *path);
    static bool GetWinusbList();
    static bool UpdateWinusbList();
    long GetDllVersion(char *out, unsigned size);

    // Freed by ReleaseAllPorts when set; nothing sets it.
    static void *m_handle;

private:
    static int CountSerialDevices(Port::DevInfo *raw, int n);
    int m_traceLevel = 0;
};

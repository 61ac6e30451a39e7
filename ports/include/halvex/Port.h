#pragma once
// The one connection object every user of a phone talks through, whatever
// carries the bytes. The order of the virtual operations is the contract
// between the libraries: keep it.

#include <cstdint>

#include "halvex/Export.h"
#include "halvex/PortResult.h"

class HALVEX_API Port {
public:
    // Port kinds.
    static constexpr int kKindUnknown = 0;
    static constexpr int kKindCom = 1;
    static constexpr int kKindWinusb = 4;

    // The settings of one port, copied whole into the device manager, every
    // port and every loader.
    struct PortSetting {
        int portNumber = 0;   // COM number 1..255, or a WinUSB mapping number
        int reserved[3] = {}; // 0; nothing reads them
        uint8_t reservedBlock[16] = {};
        uint32_t baudRate = 0;
        int parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
        uint8_t dataBits = 8;
        int stopBits = 0;    // 0 one, 1 one and a half, 2 two
        int flowControl = 0; // 0..5
        int portKind = 0;    // 0 not yet known, 1 COM, 4 WinUSB
    };

    // One entry of the device lists: a serial device (number = COM number)
    // or a GPIB instrument (number 0, board and addresses filled).
    struct DevInfo {
        static constexpr int kDescriptionSize = 256;
        int number = 0;
        int board = 0;
        int primaryAddress = 0;
        int secondaryAddress = 0;
        char description[kDescriptionSize] = {};
    };

    virtual ~Port() = default;
    virtual int GetPortNumber() = 0;
    virtual int GetPortType() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual void Interrupt() = 0;
    virtual int Open() = 0;
    virtual int SetBaudRate(unsigned baudRate) = 0;
    virtual bool IsOpen() = 0;
    virtual int Close() = 0;
    virtual int Clear() = 0;
    virtual int WriteString(const char *text) = 0;
    virtual int Write(const unsigned char *buffer, unsigned length) = 0;
    virtual int WriteFormat(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual int WriteComPortWithTimeout(const unsigned char *buffer, unsigned length, int timeoutSeconds) = 0;
    virtual int ReadComPortWithTimeout(unsigned char *buffer, unsigned length, int timeoutSeconds) = 0;
    virtual int ReadUntil(char *out, unsigned size, unsigned lines, unsigned *count,
                          unsigned timeoutSeconds) = 0;
    virtual int Read(unsigned char *buffer, int *length) = 0;
    virtual int ReadByte(unsigned char *byte) = 0;
    virtual int WriteByte(int value) = 0;
    virtual int WaitFor(const char *expected, char *out, unsigned *length, unsigned timeoutSeconds) = 0;
    virtual int ControlQuery(const char *name, char *out, int *length, int capacity) = 0;
    virtual int SetRTS(bool on) = 0;
};

// The declarations of a class that implements every operation of Port, in
// the interface's order.
#define HALVEX_PORT_OPERATIONS                                                                               \
    int GetPortNumber() override;                                                                            \
    int GetPortType() override;                                                                              \
    int Reserved1() override;                                                                                \
    int Reserved2() override;                                                                                \
    int Reserved3() override;                                                                                \
    void Interrupt() override;                                                                               \
    int Open() override;                                                                                     \
    int SetBaudRate(unsigned baudRate) override;                                                             \
    bool IsOpen() override;                                                                                  \
    int Close() override;                                                                                    \
    int Clear() override;                                                                                    \
    int WriteString(const char *text) override;                                                              \
    int Write(const unsigned char *buffer, unsigned length) override;                                        \
    int WriteFormat(const char *format, ...) override __attribute__((format(printf, 2, 3)));                 \
    int WriteComPortWithTimeout(const unsigned char *buffer, unsigned length, int timeoutSeconds) override;  \
    int ReadComPortWithTimeout(unsigned char *buffer, unsigned length, int timeoutSeconds) override;         \
    int ReadUntil(char *out, unsigned size, unsigned lines, unsigned *count, unsigned timeoutSeconds)        \
        override;                                                                                            \
    int Read(unsigned char *buffer, int *length) override;                                                   \
    int ReadByte(unsigned char *byte) override;                                                              \
    int WriteByte(int value) override;                                                                       \
    int WaitFor(const char *expected, char *out, unsigned *length, unsigned timeoutSeconds) override;        \
    int ControlQuery(const char *name, char *out, int *length, int capacity) override;                       \
    int SetRTS(bool on) override;

static_assert(sizeof(Port::PortSetting) == 56, "the port setting is shared by value between libraries");

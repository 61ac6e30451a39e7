/*
 * A Port that does no I/O. Interrupt sets an atomic flag that another thread can read, IsOpen is
 * always true, the type is COM, and every other call returns 0 without touching its buffers or
 * out-parameters. Callers therefore see success but get no data back.
 */
#pragma once
// A port that only knows whether it was interrupted.

#include <atomic>

#include "halvex/Port.h"

namespace tarrowin::fakes {

class FakePort : public Port {
public:
    // Atomic because Interrupt may come from a thread other than the one reading the flag through
    // FakeLoader::Interrupted.
    std::atomic<bool> interrupted{false};

    int GetPortNumber() override { return 0; }
    int GetPortType() override { return kKindCom; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    void Interrupt() override { interrupted = true; }
    int Open() override { return 0; }
    int SetBaudRate(unsigned) override { return 0; }
    // Reports open even before Open, so code that checks first goes ahead.
    bool IsOpen() override { return true; }
    int Close() override { return 0; }
    int Clear() override { return 0; }
    int WriteString(const char *) override { return 0; }
    int Write(const unsigned char *, unsigned) override { return 0; }
    int WriteFormat(const char *, ...) override { return 0; }
    int WriteComPortWithTimeout(const unsigned char *, unsigned, int) override { return 0; }
    int ReadComPortWithTimeout(unsigned char *, unsigned, int) override { return 0; }
    // Out-parameters such as read counts are left unwritten; callers get only the 0 result.
    int ReadUntil(char *, unsigned, unsigned, unsigned *, unsigned) override { return 0; }
    int Read(unsigned char *, int *) override { return 0; }
    int ReadByte(unsigned char *) override { return 0; }
    int WriteByte(int) override { return 0; }
    int WaitFor(const char *, char *, unsigned *, unsigned) override { return 0; }
    int ControlQuery(const char *, char *, int *, int) override { return 0; }
    int SetRTS(bool) override { return 0; }
};

} // namespace tarrowin::fakes

#pragma once
// Results of port operations: 0 success, the system's HRESULTs, and the
// library's own 0x8426xxxx family (low half: 1001 buffer full, 1002
// interrupted, 2002 time-out, 3001..3004 the exception codes).

#include <cstdint>

namespace PortResult {
inline constexpr int Ok = 0;
inline constexpr int Fail = static_cast<int32_t>(0x80004005);    // E_FAIL
inline constexpr int NotImpl = static_cast<int32_t>(0x80004001); // E_NOTIMPL
inline constexpr int Handle = static_cast<int32_t>(0x80070006);  // E_HANDLE
inline constexpr int BufferFull = static_cast<int32_t>(0x842603E9);
inline constexpr int Interrupted = static_cast<int32_t>(0x842603EA);
inline constexpr int Timeout = static_cast<int32_t>(0x842607D2);
inline constexpr int NotOpen = static_cast<int32_t>(0x84260BB9);
inline constexpr int ReleaseFailed = static_cast<int32_t>(0x84260BBA);
inline constexpr int TooBig = static_cast<int32_t>(0x84260BBB);
inline constexpr int ZeroTimeout = static_cast<int32_t>(0x84260BBC);
} // namespace PortResult

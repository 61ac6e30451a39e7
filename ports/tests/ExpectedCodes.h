#pragma once
// The results of port operations and the codes of their exceptions, spelled
// out as the ports' contract gives them, so a mistyped constant in the
// library fails the tests.

namespace expected {

inline constexpr int kOk = 0;
inline constexpr int kFail = static_cast<int>(0x80004005u);    // E_FAIL
inline constexpr int kNotImpl = static_cast<int>(0x80004001u); // E_NOTIMPL
inline constexpr int kHandle = static_cast<int>(0x80070006u);  // E_HANDLE
inline constexpr int kBufferFull = static_cast<int>(0x842603E9u);
inline constexpr int kInterrupted = static_cast<int>(0x842603EAu);
inline constexpr int kTimeout = static_cast<int>(0x842607D2u);
inline constexpr int kNotOpen = static_cast<int>(0x84260BB9u);
inline constexpr int kReleaseFailed = static_cast<int>(0x84260BBAu);
inline constexpr int kTooBig = static_cast<int>(0x84260BBBu);
inline constexpr int kZeroTimeout = static_cast<int>(0x84260BBCu);

} // namespace expected

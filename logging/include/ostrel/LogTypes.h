#pragma once
// The values every logging call passes: severities, handler kind bits and
// record detail flags.

namespace Severity {
inline constexpr int Off = 0;
inline constexpr int Verbose = 1;
inline constexpr int Info = 2;
inline constexpr int Warning = 3;
inline constexpr int Error = 4;
inline constexpr int Fatal = 5;
} // namespace Severity

namespace LogHandlerKind {
inline constexpr unsigned File = 1;
inline constexpr unsigned CallBack = 2;
inline constexpr unsigned Socket = 4;
inline constexpr unsigned MessageQueue = 8;
// The mask every caller passes.
inline constexpr unsigned All = 15;
} // namespace LogHandlerKind

// Detail flags of a record; 0 gives the short text forms.
namespace RecordDetail {
inline constexpr unsigned Sequence = 1;
inline constexpr unsigned Time = 2;
inline constexpr unsigned SeverityName = 4;
inline constexpr unsigned FileAndLine = 8;
inline constexpr unsigned Thread = 16;
inline constexpr unsigned Process = 32;
} // namespace RecordDetail

// The callback of a callback handler: user data and the record's text.
using LogCallback = void (*)(void *userData, const char *text);

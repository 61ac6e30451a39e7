#pragma once
// One way for every class of the library to write a log line: the system's
// short record form (handler mask 15, detail 0, not forced), a component
// prefix such as "[Port3]LoaderBase->", and the source file's name.

#include <cstdarg>
#include <string>

class ILogger;

namespace kestrant {

constexpr int kSeverityVerbose = 1;
constexpr int kSeverityInfo = 2;
constexpr int kSeverityWarning = 3;
constexpr int kSeverityError = 4;
constexpr int kSeverityFatal = 5;

// "[Port%d]<component>->"
std::string PortPrefix(unsigned port, const char *component);
// "[PortNA]<component>->"
std::string NoPortPrefix(const char *component);

// Nothing is written when logger is null. The line (prefix and text) is cut
// to the 8191 characters a log record holds, as the port library does, so a
// long text never makes the logger throw.
void LogTo(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
           const char *format, ...) __attribute__((format(printf, 6, 7)));

void LogToV(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
            const char *format, va_list arguments);

} // namespace kestrant

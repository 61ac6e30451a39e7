#pragma once
// A logger that keeps nothing: the port library wants a logger to work with,
// and the benchmark times the download, not the log.

#include "ostrel/ILogger.h"

namespace bench {

class QuietLogger : public ILogger {
public:
    const char *GetName() override { return "quiet"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    bool Log(unsigned, int, const char *, int, unsigned, bool, const char *, ...) override { return true; }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return true; }
    int GetIndent() override { return 0; }
    int SetIndent(int) override { return 0; }
    void Indent() override {}
    int Unindent() override { return 0; }
};

} // namespace bench

#pragma once
// What the job and image code take from the process: the program and image
// folders, where the user's messages and the library's log lines go, the
// library's own caption table, and the folders searched for outside tools
// after the program folder. The library's entry points pass the default
// context down; tests build their own.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LibraryCaptions.h"
#include "PathText.h"
#include "kestrant/IUserNotifier.h"

namespace kestrant {

class LibraryContext {
public:
    using LogLine = std::function<void(int severity, const std::string &text)>;

    // The folders are read at each use: the default context follows the
    // process-wide texts that the station writes.
    LibraryContext(const std::string &programFolder, const std::string &imageFolder, IUserNotifier &notifier,
                   LogLine log, LibraryCaptions &captions, std::vector<std::string> toolFolders)
        : m_ProgramFolder(programFolder), m_ImageFolder(imageFolder), m_Notifier(notifier),
          m_Log(std::move(log)), m_Captions(captions), m_ToolFolders(std::move(toolFolders)) {}

    // The one context of the process: ImageInfo's folders, the installed
    // notifier; given no logger, its lines go to stderr.
    static const LibraryContext &Default();

    // The same context with its lines going to log.
    LibraryContext WithLog(LogLine log) const {
        LibraryContext copy(*this);
        copy.m_Log = std::move(log);
        return copy;
    }

    std::string ProgramFolder() const { return ForwardSlashes(m_ProgramFolder); }
    std::string ImageFolder() const { return ForwardSlashes(m_ImageFolder); }
    IUserNotifier &Notifier() const { return m_Notifier; }
    LibraryCaptions &Captions() const { return m_Captions; }
    const std::vector<std::string> &ToolFolders() const { return m_ToolFolders; }

    // A message box titled with the caption text titleId.
    void ShowError(uint32_t titleId, const std::string &text) const {
        m_Notifier.ShowError(m_Captions.Text(titleId), text);
    }

    void Log(int severity, const char *format, ...) const __attribute__((format(printf, 3, 4))) {
        if (!m_Log) {
            return;
        }
        char text[2048];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        m_Log(severity, text);
    }

private:
    const std::string &m_ProgramFolder;
    const std::string &m_ImageFolder;
    IUserNotifier &m_Notifier;
    LogLine m_Log;
    LibraryCaptions &m_Captions;
    std::vector<std::string> m_ToolFolders;
};

} // namespace kestrant

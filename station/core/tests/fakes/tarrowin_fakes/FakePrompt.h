/*
 * Fakes for IPrompt and IFileDialogs that log each request as one string, so tests can compare
 * whole sequences with a single vector. Boxes are prefixed by kind: "error:", "warning:",
 * "notice:", the title for Message, or "error " plus the title for TitledError. File dialogs log
 * "folder:" or "file:" with their arguments joined by "|" and return the preset folder or file.
 */
#pragma once
// Message boxes and file dialogs that record what they were asked and
// answer from the test.

#include <string>
#include <vector>

#include "tarrowin/Prompt.h"

namespace tarrowin::fakes {

class FakePrompt : public IPrompt {
public:
    void Error(const std::string &text) override { boxes.push_back("error:" + text); }
    bool WarningYesNo(const std::string &text) override {
        boxes.push_back("warning:" + text);
        // Every warning gets the same answer, yes, which defaults to true.
        return yes;
    }
    void Notice(const std::string &text) override { boxes.push_back("notice:" + text); }
    void Message(const std::string &title, const std::string &text) override {
        boxes.push_back(title + ":" + text);
    }
    void TitledError(const std::string &title, const std::string &text) override {
        boxes.push_back("error " + title + ":" + text);
    }

    bool yes = true;
    std::vector<std::string> boxes;
};

class FakeFileDialogs : public IFileDialogs {
public:
    std::string PickFolder(const std::string &initialFolder) override {
        asked.push_back("folder:" + initialFolder);
        // Returns the preset folder, which is empty unless a test sets one.
        return folder;
    }
    std::string OpenFile(const std::string &initialFolder, const std::string &filter,
                         const std::string &defaultExtension) override {
        asked.push_back("file:" + initialFolder + "|" + filter + "|" + defaultExtension);
        return file;
    }

    std::string folder;
    std::string file;
    std::vector<std::string> asked;
};

} // namespace tarrowin::fakes

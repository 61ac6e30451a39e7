// Ini writes: read, change one line, and replace the file through a
// temporary file beside it, so readers see the old or the new file only.
#include <mutex>
#include <string>
#include <string_view>

#include "FileText.h"
#include "IniText.h"
#include "Utf8.h"
#include "vrdn/platform/file.h"
#include "vrdn/platform/ini.h"

namespace vrdn::platform {

namespace {

// One lock for the whole process: two writers must not both read the old
// file and then each rename their own change over it.
std::mutex &WriteLock() {
    static std::mutex lock;
    return lock;
}

// A line break inside a name or value would turn into lines of its own.
bool HoldsLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view LineEnd(std::string_view text) {
    size_t lf = text.find('\n');
    return (lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r') ? "\r\n" : "\n";
}

std::string ChangedText(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string_view eol = LineEnd(text);
    enum { Before, Inside, After } state = Before;
    size_t replaceStart = 0, replaceEnd = 0;
    bool replace = false;
    std::string fileKey;
    size_t insertAt = 0;
    bool insertNeedsEol = false;
    ini::ForEachLine(text, [&](size_t start, size_t end, bool hasLf) {
        if (state == After || replace)
            return;
        ini::Line<char> line = ini::Classify(text.substr(start, end - start));
        if (line.kind == ini::LineKind::Section) {
            if (state == Inside) {
                state = After;
                return;
            }
            if (!detail::EqualsAsciiNoCase(line.name, section))
                return;
            state = Inside;
        } else if (state != Inside) {
            return;
        } else if (line.kind == ini::LineKind::Key && detail::EqualsAsciiNoCase(line.name, key)) {
            replace = true;
            replaceStart = start;
            replaceEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end; // keeps a CRLF end
            fileKey = line.name;
            return;
        }
        if (line.kind != ini::LineKind::Empty) {
            insertAt = hasLf ? end + 1 : end;
            insertNeedsEol = !hasLf;
        }
    });

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (replace) {
        out.append(text.substr(0, replaceStart));
        out.append(fileKey).append("=").append(value);
        out.append(text.substr(replaceEnd));
    } else if (state != Before) {
        out.append(text.substr(0, insertAt));
        if (insertNeedsEol)
            out.append(eol);
        out.append(key).append("=").append(value).append(eol);
        out.append(text.substr(insertAt));
    } else {
        out.append(text);
        if (!text.empty() && text.back() != '\n')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }
    return out;
}

} // namespace

bool IniWriteString(const char *section, const char *key, const char *value,
                    const std::filesystem::path &file) {
    if (!section || !key || !value || file.empty())
        return false;
    std::string_view sectionName = ini::Trim(std::string_view(section));
    std::string_view keyName = ini::Trim(std::string_view(key));
    std::string_view valueText = ini::TrimLeft(std::string_view(value));
    if (HoldsLineBreak(sectionName) || HoldsLineBreak(keyName) || HoldsLineBreak(valueText))
        return false;

    std::lock_guard<std::mutex> hold(WriteLock());
    std::error_code ec;
    std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec)
        target = file;

    std::string old;
    // Writing after a failed read would lose what could not be read.
    if (ReadWholeFile(target, old, detail::kIniSizeBound) == FileReadStatus::Failed)
        return false;
    std::string_view body = detail::SkipBom(old);
    std::string bytes(old.data(), old.size() - body.size()); // a byte order mark stays in front
    bytes += ChangedText(body, sectionName, keyName, valueText);
    return ReplaceFile(target, bytes); // keeps the file's mode
}

bool IniWriteString(const wchar_t *section, const wchar_t *key, const wchar_t *value,
                    const std::filesystem::path &file) {
    if (!section || !key || !value)
        return false;
    return IniWriteString(detail::EncodeUtf8(section).c_str(), detail::EncodeUtf8(key).c_str(),
                          detail::EncodeUtf8(value).c_str(), file);
}

} // namespace vrdn::platform

// Ini writes: read, change one line, and replace the file through a
// temporary file beside it, so readers see the old or the new file only.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileText.h"
#include "IniText.h"
#include "Utf8.h"
#include "vrdn/platform/ini.h"

namespace vrdn::platform {

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kFallbackUmask = 022;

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

// Read without changing the umask, which other threads rely on.
mode_t CurrentUmask() {
    std::string status;
    if (detail::ReadFileBytes("/proc/self/status", status) == detail::ReadStatus::Ok) {
        size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
    }
    return kFallbackUmask;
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
            if (!ini::EqualsNoCase(line.name, section))
                return;
            state = Inside;
        } else if (state != Inside) {
            return;
        } else if (line.kind == ini::LineKind::Key && ini::EqualsNoCase(line.name, key)) {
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

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReplaceFile(const std::filesystem::path &target, std::string_view bytes, mode_t mode) {
    std::string temp = target.string() + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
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
    mode_t mode = kNewFileMode;
    switch (detail::ReadFileBytes(target, old)) {
    case detail::ReadStatus::Failed:
        return false; // writing now would lose what we could not read
    case detail::ReadStatus::Missing:
        mode = kNewFileMode & ~CurrentUmask();
        break;
    case detail::ReadStatus::Ok: {
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0)
            return false;
        mode = st.st_mode & 07777;
        break;
    }
    }
    std::string_view body = detail::SkipBom(old);
    std::string bytes(old.data(), old.size() - body.size()); // a byte order mark stays in front
    bytes += ChangedText(body, sectionName, keyName, valueText);
    return ReplaceFile(target, bytes, mode);
}

bool IniWriteString(const wchar_t *section, const wchar_t *key, const wchar_t *value,
                    const std::filesystem::path &file) {
    if (!section || !key || !value)
        return false;
    return IniWriteString(detail::EncodeUtf8(section).c_str(), detail::EncodeUtf8(key).c_str(),
                          detail::EncodeUtf8(value).c_str(), file);
}

} // namespace vrdn::platform

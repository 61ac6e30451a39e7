/*
 * Tests IniWriteString. A change lands in the file while every other byte stays, and new lines
 * take the first line's ending. Line breaks in names or values and null arguments are refused.
 * Failures leave neither a replaced folder nor temporary files. The file's mode and symlink are
 * kept, and new files take the umask. Under threads that write while another reads, readers never
 * see a partial file and writers never lose each other's keys.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "vrdn/platform/ini.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::IniReadString;
using vrdn::platform::IniWriteString;
using vrdn::testing::TempDir;

namespace {

struct WriteCase {
    const char *what;
    std::string before; // "\x01" for no file at all
    const char *section;
    const char *key;
    const char *value;
    std::string after;
};

const std::string kNoFile = "\x01";

// A replaced key keeps the file's spelling of its name but loses the blanks around the name and
// the value. Only the first of duplicate keys or sections changes. A new key goes right after the
// section's last non-empty line, so blank lines before the next section stay after it.
const WriteCase kWriteCases[] = {
    {"new file", kNoFile, "s", "k", "v", "[s]\nk=v\n"},
    {"empty file", "", "s", "k", "v", "[s]\nk=v\n"},
    {"key replaced in place with the file's name", "[S]\n  KeY = old \nz=1\n", "s", "key", "new",
     "[S]\nKeY=new\nz=1\n"},
    {"first of duplicate keys replaced", "[s]\nk=1\nk=2\n", "s", "k", "9", "[s]\nk=9\nk=2\n"},
    {"first of duplicate sections changed", "[s]\na=1\n[s]\nb=2\n", "s", "b", "3",
     "[s]\na=1\nb=3\n[s]\nb=2\n"},
    {"new key after the last non-empty line", "[a]\nx=1\n\n\n[b]\ny=2\n", "a", "z", "3",
     "[a]\nx=1\nz=3\n\n\n[b]\ny=2\n"},
    {"new key in an empty section", "[a]\n\n[b]\n", "A", "k", "v", "[a]\nk=v\n\n[b]\n"},
    {"new key after an ordinary line", "[a]\n;note\n", "a", "k", "v", "[a]\n;note\nk=v\n"},
    {"new key where the last line has no LF", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
    {"new section at the end", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
    {"new section after a last line without LF", "[a]\nx=1", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
    {"CRLF file keeps CRLF", "[s]\r\nk=1\r\nj=2\r\n", "s", "k", "9", "[s]\r\nk=9\r\nj=2\r\n"},
    {"new lines end like the first line", "[s]\r\nk=1\r\n", "s", "n", "2", "[s]\r\nk=1\r\nn=2\r\n"},
    {"new section in a CRLF file", "[s]\r\nk=1\r\n", "t", "n", "2", "[s]\r\nk=1\r\n[t]\r\nn=2\r\n"},
    {"value loses initial blanks only", "[s]\n", "s", "k", "  v w ", "[s]\nk=v w \n"},
    {"names are written trimmed", kNoFile, " s ", " k ", "v", "[s]\nk=v\n"},
    {"other bytes stay", "k=top\n[s]\n; c\nk=1\n\x1A\n[t]\n", "s", "k", "2",
     "k=top\n[s]\n; c\nk=2\n\x1A\n[t]\n"},
    {"byte order mark stays", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "2", "\xEF\xBB\xBF[s]\nk=2\n"},
    {"empty value", "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
};

TEST(IniWrite, Changes) {
    TempDir dir;
    for (const WriteCase &c : kWriteCases) {
        SCOPED_TRACE(c.what);
        auto file = dir / "case.ini";
        // Removing the file first keeps one case's output from becoming the next case's input.
        std::filesystem::remove(file);
        if (c.before != kNoFile)
            dir.WriteFile("case.ini", c.before);
        // The after text is compared byte for byte, line endings and byte order mark included.
        EXPECT_TRUE(IniWriteString(c.section, c.key, c.value, file));
        EXPECT_EQ(TempDir::ReadFile(file), c.after);
    }
}

TEST(IniWrite, WrittenValuesReadBack) {
    TempDir dir;
    auto file = dir / "r.ini";
    ASSERT_TRUE(IniWriteString("Ports", "Com", "7", file));
    // The value is written with its quotes and must read back without them, since reading strips a
    // matching pair.
    ASSERT_TRUE(IniWriteString("ports", "Name", "'quoted'", file));
    char out[32];
    IniReadString("PORTS", "com", "", out, sizeof out, file);
    EXPECT_STREQ(out, "7");
    IniReadString("Ports", "name", "", out, sizeof out, file);
    EXPECT_STREQ(out, "quoted");
}

TEST(IniWrite, WideWritesUtf8) {
    TempDir dir;
    auto file = dir / "w.ini";
    ASSERT_TRUE(IniWriteString(L"S\u00E9", L"k", L"\u00FC\u20AC", file));
    // The wide call writes UTF-8 with no byte order mark. Reading back counts the 5 bytes as 2
    // wide characters.
    EXPECT_EQ(TempDir::ReadFile(file), "[S\xC3\xA9]\nk=\xC3\xBC\xE2\x82\xAC\n");
    wchar_t out[8];
    EXPECT_EQ(IniReadString(L"s\u00E9", L"K", L"", out, 8, file), 2u);
    EXPECT_STREQ(out, L"\u00FC\u20AC");
}

TEST(IniWrite, WideTextThatIsNotUnicodeWritesReplacementCharacters) {
    TempDir dir;
    auto file = dir / "w.ini";
    // 0xD800 is a surrogate and 0x110000 lies past the last scalar value, so each one becomes its
    // own U+FFFD.
    const std::wstring value{L'a', wchar_t(0xD800), wchar_t(0x110000), L'b'};
    ASSERT_TRUE(IniWriteString(L"s", L"k", value.c_str(), file));
    const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
    EXPECT_EQ(TempDir::ReadFile(file), "[s]\nk=a" + replacement + replacement + "b\n");
}

TEST(IniWrite, RefusesWhatWouldBreakTheFile) {
    TempDir dir;
    auto file = dir.WriteFile("a.ini", "[s]\nk=1\n");
    // A line break would make lines of its own: "x\n[evil]" is no value.
    EXPECT_FALSE(IniWriteString("s", "k", "x\n[evil]", file));
    EXPECT_FALSE(IniWriteString("s", "k\r\nj", "1", file));
    EXPECT_FALSE(IniWriteString("s\nt", "k", "1", file));
    EXPECT_FALSE(IniWriteString(nullptr, "k", "1", file));
    EXPECT_FALSE(IniWriteString("s", nullptr, "1", file));
    EXPECT_FALSE(IniWriteString("s", "k", nullptr, file));
    // After every refused call the file must still hold its first contents.
    EXPECT_EQ(TempDir::ReadFile(file), "[s]\nk=1\n");
}

TEST(IniWrite, FailureLeavesTheOldFile) {
    TempDir dir;
    // The "file" is a folder: it cannot be read, so it must not be replaced.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_FALSE(IniWriteString("s", "k", "v", dir / "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
    // No folder to put the file in.
    EXPECT_FALSE(IniWriteString("s", "k", "v", dir / "missing" / "a.ini"));
    // No temporary files left behind.
    size_t entries = 0;
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // Only the folder.ini folder may remain in dir: the failed writes left no temporary file and
    // created no "missing" folder.
    EXPECT_EQ(entries, 1u);
}

TEST(IniWrite, KeepsModeAndReplacesTheLinkTarget) {
    TempDir dir;
    auto real = dir.WriteFile("real/a.ini", "[s]\nk=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    auto link = dir / "link.ini";
    std::filesystem::create_symlink(real, link);
    // Writing through the link must keep the link itself and change the file it points to, with
    // that file's 0640 mode kept.
    ASSERT_TRUE(IniWriteString("s", "k", "2", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::ReadFile(real), "[s]\nk=2\n");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniWrite, NewFileTakesTheUmask) {
    TempDir dir;
    // 0640 is 0666 with the 027 bits cleared, which is the mode the new file is expected to have.
    mode_t old = umask(027);
    bool ok = IniWriteString("s", "k", "v", dir / "n.ini");
    // The umask is restored before the assertion, so a failure cannot leave the test process with
    // 027.
    umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(stat((dir / "n.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Readers see the old or the new file, never a mix; writers of one process
// never lose each other's keys.
TEST(IniWrite, ReadersNeverSeeAPartialFileAndWritersLoseNothing) {
    TempDir dir;
    auto file = dir / "busy.ini";
    // The 20000-byte value makes each version of the file large, so a read that overlaps a write
    // has room to catch a partial file. Any read missing the full pad line counts as partial.
    const std::string padding(20000, 'p');
    ASSERT_TRUE(IniWriteString("s", "pad", padding.c_str(), file));
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 25;
    std::atomic<bool> done{false};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (!done) {
            std::string text = TempDir::ReadFile(file);
            if (text.find("pad=" + padding + "\n") == std::string::npos)
                ++partial;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWritesEach; ++i)
                IniWriteString("s", ("w" + std::to_string(w)).c_str(), std::to_string(i).c_str(), file);
        });
    }
    for (auto &t : writers)
        t.join();
    done = true;
    reader.join();
    EXPECT_EQ(partial.load(), 0);
    for (int w = 0; w < kWriters; ++w) {
        char out[8];
        IniReadString("s", ("w" + std::to_string(w)).c_str(), "", out, sizeof out, file);
        // Each key must read 24, its last value, so no writer's rewrite dropped another writer's
        // key.
        EXPECT_STREQ(out, std::to_string(kWritesEach - 1).c_str());
    }
}

} // namespace

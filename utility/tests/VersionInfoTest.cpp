/*
 * Tests VersionInfo against libraries loaded with dlopen from the VT_ paths, and against the test
 * program's own table. Each case checks the returned flag and the text left in the buffer.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "brinmor/VersionInfo.h"

namespace {

// unique_ptr calls the deleter only for a non-null handle, so a failed load is never passed to
// dlclose.
struct ModuleCloser {
    void operator()(void *handle) const { dlclose(handle); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

Module Load(const char *path) {
    // RTLD_LOCAL keeps this library's symbols out of the global lookup scope for objects loaded
    // later.
    Module module(dlopen(path, RTLD_NOW | RTLD_LOCAL));
    EXPECT_TRUE(module) << dlerror();
    return module;
}

// size is the buffer size passed to GetVersion. out holds 64 bytes, so the size argument alone
// decides whether a text fits.
struct ReadCase {
    const char *what;
    const char *module; // path; null: this test program
    const char *key;
    unsigned size;
    bool ok;
    const char *expected;
};

TEST(VersionInfo, GetVersion) {
    const ReadCase cases[] = {
        {"one translation, its own language", VT_SINGLE, "FileVersion", 20, true, "3.1.4.1"},
        {"key names ignore case", VT_SINGLE, "fileversion", 20, true, "3.1.4.1"},
        {"default texts", VT_SINGLE, "InternalName", 40, true, "brinmor_vt_single"},
        {"a missing key gives an empty text", VT_SINGLE, "PrivateBuild", 20, true, ""},
        {"a text too long", VT_SINGLE, "LongText", 20, false, ""},
        {"exactly fits", VT_SINGLE, "FileVersion", 8, true, "3.1.4.1"},
        {"one short", VT_SINGLE, "FileVersion", 7, false, ""},
        {"a comma eats the character after it", VT_SINGLE, "Tight", 20, true, "1.2."},
        {"a comma at the end becomes a point", VT_SINGLE, "Trailing", 20, true, "7."},
        {"two translations fall back to 0409 04B0", VT_TWO, "FileVersion", 20, true, "2.2.2.2"},
        {"no table of its own", VT_NONE, "FileVersion", 20, false, ""},
        {"the program's own table", nullptr, "FileVersion", 20, true, "9.8.7.6"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A null path opens the program itself. Each handle is closed when the case ends.
        Module module = c.module ? Load(c.module) : Module(dlopen(nullptr, RTLD_NOW));
        char out[64] = "#";
        EXPECT_EQ(VersionInfo::GetVersion(module.get(), out, c.size, c.key), c.ok);
        EXPECT_STREQ(out, c.expected);
    }
    char out[4] = "#";
    // Argument checks return before out is cleared, so "#" is kept.
    EXPECT_FALSE(VersionInfo::GetVersion(nullptr, out, 4, nullptr));
    EXPECT_FALSE(VersionInfo::GetVersion(nullptr, out, 0, "FileVersion"));
    EXPECT_STREQ(out, "#");
}

TEST(VersionInfo, OwnVersion) {
    // The result was allocated with new[], and unique_ptr<char[]> releases it with delete[]. It
    // reads the table of the module holding VersionInfo's code.
    std::unique_ptr<char[]> own(VersionInfo::GetVersion());
    EXPECT_EQ(std::string(own.get()), std::string(PROJECT_VERSION_TEXT) + ".0");
}

TEST(VersionInfo, CompareWith) {
    Module single = Load(VT_SINGLE);
    Module none = Load(VT_NONE);
    EXPECT_EQ(VersionInfo::CompareWith(single.get(), "3.1.4.1"), VersionOrder::Equal);
    EXPECT_EQ(VersionInfo::CompareWith(single.get(), "3.2"), VersionOrder::Smaller);
    EXPECT_EQ(VersionInfo::CompareWith(single.get(), "3.1.4"), VersionOrder::Greater);
    // Unknown is compared against -1 directly, so VersionOrder::Unknown must keep that value.
    EXPECT_EQ(VersionInfo::CompareWith(none.get(), "1.0"), -1);
}

TEST(VersionInfo, CompareVersions) {
    struct Case {
        const char *first;
        const char *second;
        VersionOrder::Order expected;
    } const cases[] = {
        {"1.10", "1.9", VersionOrder::Greater},
        {"1.0", "1", VersionOrder::Equal},
        {"2", "10", VersionOrder::Smaller},
        {"1.2", "1.2.0.0", VersionOrder::Equal},
        {"1.2", "1.2.0.1", VersionOrder::Smaller},
        {"1.2.0.1", "1.2", VersionOrder::Greater},
        {"", "0", VersionOrder::Equal},
        {"abc", "0.0", VersionOrder::Equal},
        {" 3.x", "3", VersionOrder::Equal},
        {"-1", "0", VersionOrder::Smaller},
        {"99999999999", "2147483647", VersionOrder::Equal},
        {"1.5a", "1.5", VersionOrder::Equal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(VersionInfo::CompareVersions(c.first, c.second), c.expected);
    }
}

} // namespace

/*
 * Tests library loading. OpenOwn turns names such as "Both.DLL" or "both" into libboth.so and
 * searches the tree's lib folder, then the program's bin folder, never the current folder.
 * OpenSystem accepts only bare system library names. Test overrides map a name to another file, or
 * with an empty path make it fail. ModuleOf returns the handle of the module that holds an
 * address. Own-library lookups run inside a child program, so the child's folders are searched
 * rather than the test's.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/process.h"
#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/TempDir.h"

using namespace vrdn::platform;
using vrdn::testing::TempDir;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);
const std::filesystem::path kModule = VRDN_TEST_MODULE;

// Keeps the current folder of this test process for one scope.
class ScopedCwd {
public:
    // current_path changes the folder of the whole process. The destructor puts the old folder
    // back even when an assertion returns early.
    explicit ScopedCwd(const std::filesystem::path &to) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// A program tree with a child in bin/ and a current folder full of bait.
class OwnLibraries : public ::testing::Test {
protected:
    // tree_ is built from dir_, which must stay declared before it so that it is constructed
    // first.
    OwnLibraries() : tree_(dir_.Path()) {
        child_ = tree_.AddChild("host");
        std::filesystem::create_directory(dir_ / "cwd");
    }
    void Put(const std::filesystem::path &folder, const std::string &file) {
        std::filesystem::copy_file(kModule, folder / file);
    }
    // Runs the child with "dynlib NAME" from inside the bait folder and returns what it wrote to
    // out.txt. The expected results are either a full path or "absent".
    std::string Locate(const std::string &name) {
        ScopedCwd cwd(dir_ / "cwd");
        auto out = dir_ / "out.txt";
        RunResult r = RunProgram(child_.string(), {child_.string(), "dynlib", name}, kLimit, out.string());
        EXPECT_EQ(r.exitStatus, 0);
        std::string text = TempDir::ReadFile(out);
        // The child ends its answer with one character, which is cut off here. An empty file stays
        // empty.
        return text.empty() ? text : text.substr(0, text.size() - 1);
    }

    TempDir dir_;
    vrdn::testing::ChildProgramTree tree_;
    std::filesystem::path child_;
};

TEST_F(OwnLibraries, LibFolderFirstThenProgramFolderNeverCurrentFolder) {
    Put(tree_.Lib(), "libboth.so");
    Put(tree_.Bin(), "libboth.so");
    Put(tree_.Bin(), "libbinonly.so");
    Put(dir_ / "cwd", "libcwdonly.so");
    Put(dir_ / "cwd", "libmixed.so");
    // Both lib and bin hold libboth.so, and the lib copy must win. Names that resolve only through
    // the current folder, directly or by a relative path, must come back absent.
    struct Case {
        const char *name;
        std::string found;
    } const cases[] = {
        {"Both.DLL", (tree_.Lib() / "libboth.so").string()},
        {"both", (tree_.Lib() / "libboth.so").string()},
        {"BinOnly.dll", (tree_.Bin() / "libbinonly.so").string()},
        {"cwdonly.dll", "absent"},
        {"../cwd/libcwdonly.so", "absent"},
        {"mixed.dll", "absent"},
        {"nothing.dll", "absent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Locate(c.name), c.found);
    }
}

TEST(DynamicLibrary, OpensSymbolsAndUnloads) {
    vrdn::platform::testing::OverrideLibrary("answer.dll", kModule.string());
    auto library = DynamicLibrary::OpenOwn("answer.dll");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Path(), kModule.string());
    auto answer = reinterpret_cast<int (*)()>(library->Symbol("vrdn_test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->Symbol("no_such_symbol"), nullptr);
    library.reset();
    // RTLD_NOLOAD returns null only for a module that is not in memory, so this checks that reset
    // really unloaded the library.
    EXPECT_EQ(dlopen(kModule.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";

    library = DynamicLibrary::OpenOwn("answer.dll");
    ASSERT_TRUE(library);
    void *inside = library->Symbol("vrdn_test_module_answer");
    // The address of a symbol inside the library must lead ModuleOf back to the library's own
    // handle.
    EXPECT_EQ(ModuleOf(inside), library->Handle());
}

TEST(DynamicLibrary, OverridesMapOrRemoveLibraries) {
    auto rt = DynamicLibrary::OpenSystem("librt.so.1");
    ASSERT_TRUE(rt);
    EXPECT_NE(rt->Symbol("mq_open"), nullptr);

    // An empty override makes the name fail to open, a path override loads that file instead, and
    // ClearLibraryOverrides restores normal lookup.
    vrdn::platform::testing::OverrideLibrary("librt.so.1", "");
    EXPECT_FALSE(DynamicLibrary::OpenSystem("librt.so.1"));
    vrdn::platform::testing::OverrideLibrary("librt.so.1", kModule.string());
    auto mapped = DynamicLibrary::OpenSystem("librt.so.1");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->Path(), kModule.string());
    EXPECT_NE(mapped->Symbol("vrdn_test_module_answer"), nullptr);
    vrdn::platform::testing::OverrideLibrary("carvolt.dll", "");
    EXPECT_FALSE(DynamicLibrary::OpenOwn("carvolt.dll"));
    vrdn::platform::testing::ClearLibraryOverrides();
    EXPECT_TRUE(DynamicLibrary::OpenSystem("librt.so.1"));
}

// Any folder part, relative or absolute, is refused, and a bare name is not looked up in the
// current folder either.
TEST(DynamicLibrary, SystemLibrariesOnlyByName) {
    TempDir dir;
    std::filesystem::copy_file(kModule, dir / "libbait.so.1");
    ScopedCwd cwd(dir.Path());
    EXPECT_FALSE(DynamicLibrary::OpenSystem("libbait.so.1"));
    EXPECT_FALSE(DynamicLibrary::OpenSystem("./libbait.so.1"));
    EXPECT_FALSE(DynamicLibrary::OpenSystem((dir / "libbait.so.1").string()));
    EXPECT_FALSE(DynamicLibrary::OpenSystem(""));
    EXPECT_FALSE(DynamicLibrary::OpenOwn("bait.dll"));
}

TEST(DynamicLibrary, ModuleOfMainProgramAndNothing) {
    static int inMain = 0;
    // dlopen(nullptr) yields the main program's handle, which is what ModuleOf must return for an
    // address in this test program.
    EXPECT_EQ(ModuleOf(&inMain), dlopen(nullptr, RTLD_NOW));
    EXPECT_EQ(ModuleOf(nullptr), nullptr);
    void *platform = ModuleOf(reinterpret_cast<const void *>(&ModuleOf));
    ASSERT_NE(platform, nullptr);
    // Finding ModuleOf's own symbol through the returned handle shows that the handle is the
    // module that defines ModuleOf.
    EXPECT_NE(dlsym(platform, "_ZN4vrdn8platform8ModuleOfEPKv"), nullptr);
}

} // namespace

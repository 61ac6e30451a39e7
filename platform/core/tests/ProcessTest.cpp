/*
 * Tests process control. RunProgram is checked for exit statuses, a kill at the time limit, output
 * into one file, an empty stdin, inherited descriptors and arguments passed literally.
 * StartProgram is checked for reaping in the background, and FindOutsideProgram for its search
 * folders. The tests also end other instances by executable name and by start name. For the
 * start-name tests this test binary is itself the instance: a static object acts on
 * VRDN_INSTANCE_ROLE during static initialization and exits before any test runs.
 */
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/clock.h"
#include "vrdn/platform/process.h"
#include "vrdn/platform/program.h"
#include "vrdn/testing/ChildProgram.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

using namespace vrdn::platform;
using vrdn::testing::ChildProgramPath;
using vrdn::testing::TempDir;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);
// 128 plus the signal number is the usual status of a process ended by a signal, here SIGKILL. The
// timed-out run must report it.
constexpr int kSigKillStatus = 128 + 9;

// This test program doubles as the copy that the start-name tests run under
// other names: with VRDN_INSTANCE_ROLE set it plays that role before any test
// starts. "sleep" waits to be ended; "end:NAME" ends the others started as
// NAME and prints how many.
struct InstanceRole {
    // std::_Exit ends the process without running static destructors or the test runner, so a copy
    // started with a role never reaches the tests. An unknown role exits with 64.
    InstanceRole() {
        const char *role = std::getenv("VRDN_INSTANCE_ROLE");
        if (!role)
            return;
        const std::string text = role;
        if (text == "sleep") {
            SleepMs(600000);
            std::_Exit(0);
        }
        // rfind with position 0 tests for the prefix, and substr(4) drops it, so "end:tarrowin"
        // gives "tarrowin".
        if (text.rfind("end:", 0) == 0) {
            std::printf("%d\n", EndOtherInstancesStartedAs(text.substr(4)));
            // _Exit does not flush stdio buffers, and the parent reads the count from the output
            // file.
            std::fflush(stdout);
            std::_Exit(0);
        }
        std::_Exit(64);
    }
} const g_instanceRole;

std::vector<std::string> ChildArgs(std::initializer_list<std::string> args) {
    // argv[0] is the child program's own path, followed by the given arguments.
    std::vector<std::string> argv{ChildProgramPath().string()};
    argv.insert(argv.end(), args);
    return argv;
}

// Pids of this user's processes whose executable file is named name.
std::vector<pid_t> ProcessesNamed(const std::string &name) {
    std::vector<pid_t> pids;
    DIR *proc = opendir("/proc");
    while (dirent *e = readdir(proc)) {
        // Entries of /proc that are not numbers give 0 from atoi and are skipped. Processes whose
        // exe link cannot be read set ec and are left out.
        pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (!ec && exe.filename() == name)
            pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

// Waits until /proc has no entry for pid (ended and reaped).
bool Gone(pid_t pid) {
    // Polls 1000 times at 10 ms, so a process gets about ten seconds to disappear.
    for (int i = 0; i < 1000; ++i) {
        if (!std::filesystem::exists("/proc/" + std::to_string(pid)))
            return true;
        SleepMs(10);
    }
    return false;
}

TEST(RunProgram, ExitStatus) {
    struct Case {
        std::string code;
        int status;
    } const cases[] = {{"0", 0}, {"3", 3}, {"-1", 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        RunResult r = RunProgram(ChildProgramPath(), ChildArgs({"exit", c.code}), kLimit);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, c.status);
    }
}

TEST(RunProgram, KilledAndReapedAtTheLimit) {
    TempDir dir;
    vrdn::testing::ChildProgramTree tree(dir.Path());
    // The pid in the name keeps parallel test processes from seeing each other's children.
    const std::string name = "sleeper-" + std::to_string(getpid());
    auto sleeper = tree.AddChild(name);
    RunResult r = RunProgram(sleeper, {sleeper.string(), "sleep", "600000"}, std::chrono::milliseconds(200));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitStatus, kSigKillStatus);
    // After the limit the child must be both killed and reaped, leaving no process of that name.
    EXPECT_TRUE(ProcessesNamed(name).empty()) << "the child still runs";
}

TEST(RunProgram, OutputFileTakesStdoutAndStderr) {
    TempDir dir;
    auto log = dir.WriteFile("tool.log", "old text that must go\n");
    // The log already exists, so its old text must be replaced, not appended to, and both streams
    // must share the file.
    RunResult r = RunProgram(ChildProgramPath(), ChildArgs({"print", "to stdout\n", "to stderr\n"}), kLimit,
                             log.string());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(TempDir::ReadFile(log), "to stdout\nto stderr\n");
}

TEST(RunProgram, StdinIsAtEndOfFile) {
    RunResult r = RunProgram(ChildProgramPath(), ChildArgs({"stdin"}), kLimit);
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(RunProgram, ChildInheritsOnlyTheStandardDescriptors) {
    TempDir dir;
    // Opened the way an outside library might: without close-on-exec.
    int leaky = open(dir.WriteFile("held.txt", "x").c_str(), O_RDONLY);
    ASSERT_GE(leaky, 0);
    // The child runs once without and once with an output file while the descriptor opened above
    // stays open.
    for (const std::string &output : {std::string(), (dir / "fds.log").string()}) {
        RunResult r = RunProgram(ChildProgramPath(), ChildArgs({"fds"}), kLimit, output);
        EXPECT_EQ(r.exitStatus, 0) << "output file: '" << output << "'";
    }
    close(leaky);
}

TEST(RunProgram, ArgumentsAreNeverShellText) {
    TempDir dir;
    auto log = dir / "out.log";
    auto marker = dir / "made-by-shell";
    // Shell syntax inside one argument must come back byte for byte and create no marker file,
    // which shows no shell parsed it.
    std::string text = "a b; touch " + marker.string() + " $(id) `id` 'q'";
    RunResult r = RunProgram(ChildProgramPath(), ChildArgs({"print", text, ""}), kLimit, log.string());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(TempDir::ReadFile(log), text);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunProgram, OnlyAbsolutePathsStart) {
    TempDir dir;
    std::filesystem::copy_file(ChildProgramPath(), dir / "child");
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    vrdn::testing::ScopedEnv path("PATH", dir.Path().string());
    // The current folder and PATH both hold child, yet neither a bare nor a ./ name may start it.
    EXPECT_FALSE(RunProgram("child", {"child", "exit", "0"}, kLimit).started);
    EXPECT_FALSE(RunProgram("./child", {"child", "exit", "0"}, kLimit).started);
    EXPECT_FALSE(StartProgram("child", {"child", "exit", "0"}));
    std::filesystem::current_path(old);
    // An absolute path to no file must report that nothing started.
    EXPECT_FALSE(RunProgram((dir / "none").string(), {"none"}, kLimit).started);
}

TEST(StartProgram, ReapsTheChildInTheBackground) {
    TempDir dir;
    vrdn::testing::ChildProgramTree tree(dir.Path());
    const std::string name = "bg-" + std::to_string(getpid());
    auto child = tree.AddChild(name);
    // Exactly one process of that name must exist afterwards. Gone then needs its /proc entry to
    // vanish, which happens only once it is reaped without the test waiting on it.
    ASSERT_TRUE(StartProgram(child.string(), {child.string(), "sleep", "300"}));
    std::vector<pid_t> pids = ProcessesNamed(name);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(Gone(pids[0])) << "left as a zombie";
}

TEST(FindOutsideProgram, ProgramFolderThenUsrBinOnly) {
    // The tests' own folder holds the child program.
    EXPECT_EQ(FindOutsideProgram("vrdn_test_child"), ProgramFolder() + "/vrdn_test_child");
    EXPECT_EQ(FindOutsideProgram("vrdn_test_child.EXE"), ProgramFolder() + "/vrdn_test_child");
    EXPECT_EQ(FindOutsideProgram("env"), "/usr/bin/env");
    EXPECT_EQ(FindOutsideProgram("env.exe"), "/usr/bin/env");

    TempDir dir;
    std::filesystem::copy_file(ChildProgramPath(), dir / "only-here");
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    vrdn::testing::ScopedEnv path("PATH", dir.Path().string());
    // Neither the current folder nor PATH is searched. Names with a folder part, empty names and
    // unknown names all give "".
    EXPECT_EQ(FindOutsideProgram("only-here"), "");
    std::filesystem::current_path(old);
    EXPECT_EQ(FindOutsideProgram("../bin/env"), "");
    EXPECT_EQ(FindOutsideProgram(""), "");
    EXPECT_EQ(FindOutsideProgram("no-such-tool-anywhere"), "");
}

TEST(EndOtherInstances, EndsCopiesByNameSparingItselfAndOthers) {
    TempDir dir;
    vrdn::testing::ChildProgramTree tree(dir.Path());
    const std::string tag = std::to_string(getpid());
    auto victim = tree.AddChild("victim-" + tag);
    // The ender's name matches the victims' without case. The call must match case-blind yet skip
    // the calling process, so the count of 2 covers the two victims only.
    auto ender = tree.AddChild("VICTIM-" + tag); // the same name to a case-blind eye
    auto bystander = tree.AddChild("bystander-" + tag);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(StartProgram(victim.string(), {victim.string(), "sleep", "600000"}));
    ASSERT_TRUE(StartProgram(bystander.string(), {bystander.string(), "sleep", "600000"}));
    std::vector<pid_t> victims = ProcessesNamed(victim.filename());
    ASSERT_EQ(victims.size(), 2u);

    auto out = dir / "ended.txt";
    RunResult r = RunProgram(ender, {ender.string(), "end", "Victim-" + tag}, kLimit, out.string());
    EXPECT_EQ(r.exitStatus, 0) << "the ender ended itself";
    EXPECT_EQ(TempDir::ReadFile(out), "2\n");
    for (pid_t pid : victims)
        EXPECT_TRUE(Gone(pid));
    std::vector<pid_t> others = ProcessesNamed(bystander.filename());
    ASSERT_EQ(others.size(), 1u) << "another name was hit";

    // Called from the test process, whose name differs, so exactly the one bystander is ended. An
    // empty name ends nothing.
    EXPECT_EQ(EndOtherInstances(bystander.filename()), 1);
    EXPECT_TRUE(Gone(others[0]));
    EXPECT_EQ(EndOtherInstances(""), 0);
}

TEST(EndOtherInstances, EndsACopyWhoseFileWasRemoved) {
    TempDir dir;
    vrdn::testing::ChildProgramTree tree(dir.Path());
    const std::string name = "removed-" + std::to_string(getpid());
    auto copy = tree.AddChild(name);
    ASSERT_TRUE(StartProgram(copy.string(), {copy.string(), "sleep", "600000"}));
    std::vector<pid_t> pids = ProcessesNamed(name);
    ASSERT_EQ(pids.size(), 1u);
    // Once the file is removed, the exe link of the running copy no longer names an existing file,
    // yet the copy must still be found and ended.
    std::filesystem::remove(copy);
    EXPECT_EQ(EndOtherInstances(name), 1);
    EXPECT_TRUE(Gone(pids[0]));
}

// A copy of this test program in its own tree (its own inode, so parallel
// tests never meet), started through links of other names.
class StartNameTest : public ::testing::Test {
protected:
    // Copies this test binary into the tree's bin folder with owner rights, so that it can run and
    // the links made next to it point to it.
    void SetUp() override {
        copy_ = tree_.Bin() / "station-copy";
        std::filesystem::copy_file("/proc/self/exe", copy_);
        std::filesystem::permissions(copy_, std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        for (pid_t pid : started_)
            ::kill(pid, SIGKILL);
    }

    std::filesystem::path Link(const std::string &name) {
        std::filesystem::path link = tree_.Bin() / name;
        if (!std::filesystem::exists(link))
            std::filesystem::create_symlink(copy_.filename(), link);
        return link;
    }
    // Starts program as a sleeper; returns its pid once it runs.
    pid_t Sleeper(const std::filesystem::path &program, const std::vector<std::string> &argv = {}) {
        // The role reaches the child through the environment, which the ScopedEnv restores when
        // this call ends.
        vrdn::testing::ScopedEnv role("VRDN_INSTANCE_ROLE", "sleep");
        std::vector<std::string> args{program.string()};
        args.insert(args.end(), argv.begin(), argv.end());
        // The snapshot keeps an earlier sleeper of the same start name from being returned again.
        // Each new pid goes into started_ so TearDown can kill it.
        const std::vector<pid_t> before = ProcessesStartedAs(program);
        EXPECT_TRUE(StartProgram(program.string(), args));
        for (int i = 0; i < 1000; ++i) {
            for (pid_t pid : ProcessesStartedAs(program))
                if (std::find(before.begin(), before.end(), pid) == before.end()) {
                    started_.push_back(pid);
                    return pid;
                }
            SleepMs(10);
        }
        ADD_FAILURE() << "no sleeper " << program;
        return 0;
    }
    // Runs the routine in a copy started through link; returns what it printed.
    std::string EndThrough(const std::filesystem::path &link, const std::string &name) {
        // The copy started through link runs EndOtherInstancesStartedAs(name) from its
        // InstanceRole and prints the count into ended.txt.
        vrdn::testing::ScopedEnv role("VRDN_INSTANCE_ROLE", "end:" + name);
        std::filesystem::path out = dir_ / "ended.txt";
        RunResult r = RunProgram(link.string(), {link.string()}, kLimit, out.string());
        EXPECT_EQ(r.exitStatus, 0) << "the ender ended itself";
        return TempDir::ReadFile(out);
    }
    static bool Alive(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

    // Our processes running program's file, started under its name.
    static std::vector<pid_t> ProcessesStartedAs(const std::filesystem::path &program) {
        // A process counts when its executable has the same device and inode as program's file and
        // its comm holds exactly name. comm keeps at most 15 characters, which the short names
        // here fit.
        const std::string name = program.filename();
        struct stat file {};
        ::stat(program.c_str(), &file);
        std::vector<pid_t> pids;
        DIR *proc = opendir("/proc");
        while (dirent *e = readdir(proc)) {
            pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0)
                continue;
            const std::string entry = "/proc/" + std::to_string(pid);
            struct stat exe {};
            if (::stat((entry + "/exe").c_str(), &exe) != 0 || exe.st_ino != file.st_ino ||
                exe.st_dev != file.st_dev)
                continue;
            if (TempDir::ReadFile(entry + "/comm") == name + "\n")
                pids.push_back(pid);
        }
        closedir(proc);
        return pids;
    }

    TempDir dir_;
    vrdn::testing::ChildProgramTree tree_{dir_.Path()};
    std::filesystem::path copy_;
    std::vector<pid_t> started_;
};

TEST_F(StartNameTest, TheSameNameEndsTheOthersButNotItself) {
    const pid_t first = Sleeper(Link("tarrowin"));
    const pid_t second = Sleeper(Link("tarrowin"));
    // The ender started as tarrowin spares itself, so it ends only the two sleepers.
    EXPECT_EQ(EndThrough(Link("tarrowin"), "tarrowin"), "2\n");
    EXPECT_TRUE(Gone(first));
    EXPECT_TRUE(Gone(second));
}

TEST_F(StartNameTest, AnotherLinkEndsOnlyThoseStartedUnderTheName) {
    const pid_t station = Sleeper(Link("tarrowin"));
    const pid_t otherLink = Sleeper(Link("ostmark"));
    // Another executable file of the same name is another program.
    std::filesystem::path foreign = dir_ / "other" / "tarrowin";
    std::filesystem::create_directories(foreign.parent_path());
    std::filesystem::copy_file(ChildProgramPath(), foreign); // finds ../lib of the tree
    const pid_t stranger = Sleeper(foreign, {"sleep", "600000"});

    // "TarroWin" matches tarrowin without case, so only that sleeper ends. The one started as
    // ostmark and the foreign file of the same name both survive.
    EXPECT_EQ(EndThrough(Link("ostmark"), "TarroWin"), "1\n");
    EXPECT_TRUE(Gone(station));
    EXPECT_TRUE(Alive(otherLink)) << "a copy started as ostmark was ended";
    EXPECT_TRUE(Alive(stranger)) << "another program named tarrowin was ended";
}

TEST(EndOtherInstancesStartedAs, RefusesEmptyAndPathNames) {
    EXPECT_EQ(EndOtherInstancesStartedAs(""), 0);
    // A name with a folder part is refused like an empty one and ends nothing.
    EXPECT_EQ(EndOtherInstancesStartedAs("bin/tarrowin"), 0);
}

} // namespace

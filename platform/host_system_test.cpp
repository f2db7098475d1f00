// Programs run by the host: where they start, what they inherit, and how a failed start is
// told apart from a program's own exit status.
#include "platform/host_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host_spawn.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

class HostSystemRunProgram : public ::testing::Test {
  protected:
    HostSystemRunProgram() {
        std::string pattern = (fs::temp_directory_path() / "pxr-run-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
    }
    ~HostSystemRunProgram() override { fs::remove_all(folder_); }

    std::string script(const std::string& name, const std::string& body) {
        fs::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
        return path.string();
    }
    std::string read(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(folder_ / name).rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(HostSystemRunProgram, StartsInTheFolderTheSourceNames) {
    HostSystem system;
    system.set_working_directory_source([&] { return folder_.string(); });
    std::string reason;
    ASSERT_TRUE(system.run_program(script("where.sh", "pwd > where.txt\n").c_str(), &reason));
    EXPECT_EQ(read("where.txt"), fs::canonical(folder_).string() + "\n");
}

// The printer code ignores SIGPIPE and a program may block signals; the shell gets neither.
TEST_F(HostSystemRunProgram, TheShellGetsDefaultSignalsAndAnEmptyMask) {
    HostSystem system;
    system.set_working_directory_source([&] { return folder_.string(); });
    // The shell reads its own state with builtins only: while it starts a command it blocks
    // every signal for a moment.
    std::string body =
        "while read -r name value; do case $name in SigBlk:|SigIgn:) echo $name $value;; esac; "
        "done < /proc/$$/status > signals.txt\n"
        "yes | head -1 > yes.txt 2> yes.err\n";
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    std::string reason;
    bool started = system.run_program(script("shell.sh", body).c_str(), &reason);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(started);
    EXPECT_EQ(read("yes.txt"), "y\n");
    EXPECT_EQ(read("yes.err"), "");  // no "Broken pipe"
    std::istringstream signals(read("signals.txt"));
    std::string name;
    uint64_t blocked_bits = 1;
    uint64_t ignored_bits = 1;
    signals >> name >> std::hex >> blocked_bits >> name >> ignored_bits;
    EXPECT_EQ(blocked_bits, 0u);
    // Signals 1 to 31; the C library's own (32, 33) keep what this process was started with.
    EXPECT_EQ(ignored_bits & 0x7FFFFFFFu, 0u) << std::hex << ignored_bits;
}

// A program that started and failed is run; one that cannot start says why.
TEST_F(HostSystemRunProgram, AFailedStartIsNotTheShellsOwnStatusAndSaysWhy) {
    std::string not_executable = script("plain.sh", "exit 0\n");
    chmod(not_executable.c_str(), 0644);
    struct Case {
        std::string path;
        bool started;
        const char* reason;
    } cases[] = {
        {script("last-failed.sh", "exit 127\n"), true, ""},
        {script("failed.sh", "exit 1\n"), true, ""},
        {(folder_ / "missing").string(), false, "No such file or directory"},
        {not_executable, false, "Permission denied"},
    };
    HostSystem system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(system.run_program(c.path.c_str(), &reason), c.started);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(HostSpawn, AChildInItsOwnGroupMissesTheTerminalsSignals) {
    const char* argv[] = {"/bin/sleep", "5", nullptr};
    ChildSetup setup;
    setup.own_process_group = true;
    int error = 0;
    pid_t pid = start_child("/bin/sleep", argv, setup, &error);
    ASSERT_GT(pid, 0) << error;
    EXPECT_EQ(getpgid(pid), pid);
    EXPECT_NE(getpgid(pid), getpgrp());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    pid = start_child("/nonexistent/program", argv, setup, &error);
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace pxr

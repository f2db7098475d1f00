// Signals on the host: a crash, and a stop signal before the program catches stops, remove the
// temporary files and end the process as the signal would; a caught stop signal is recorded,
// wakes the waits and cuts pauses short; the terminal is restored only while the screen is
// shown. The handlers are installed in death-test children, never in the test process.
#include "platform/host_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/host_emergency.h"
#include "platform/host_system.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

std::string temporary_file(const char* name) {
    std::string path = (fs::temp_directory_path() / name).string() + std::to_string(getpid());
    std::ofstream(path) << "lines";
    return path;
}

// A fault of the program itself: a write to a page that may not be written.
void write_to_protected_page() {
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

TEST(HostSignalsDeathTest, EndingSignalsRemoveTheTemporaryFileAndEndAsBefore) {
    struct Case {
        const char* name;
        int signal;
        void (*raise_it)();
    };
    const Case cases[] = {
        {"fault", SIGSEGV, write_to_protected_page},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"terminate before stops are caught", SIGTERM, [] { raise(SIGTERM); }},
        {"hang-up before stops are caught", SIGHUP, [] { raise(SIGHUP); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = temporary_file("pxr-signal-");
        int sig = c.signal;
        // A sanitizer reports a fault itself and exits with a status of its own.
        auto ended_as_before = [sig](int status) {
            return (WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                   (SANITIZED && sig == SIGSEGV && WIFEXITED(status) && WEXITSTATUS(status) != 0);
        };
        EXPECT_EXIT(
            {
                install_signal_handlers();
                remember_temporary_file(path.c_str());
                c.raise_it();
                std::exit(0);
            },
            ended_as_before, "");
        EXPECT_FALSE(fs::exists(path));
        fs::remove(path);
    }
}

// In the child: true when a caught stop behaves.
bool caught_stop_behaves(const std::string& path) {
    install_signal_handlers();
    HostSystem system;
    system.catch_stop_signals();
    remember_temporary_file(path.c_str());
    bool quiet_before = !system.stop_requested();
    raise(SIGTERM);
    raise(SIGHUP);  // the first stop counts
    pollfd wake{stop_wake_fd(), POLLIN, 0};
    bool woken = poll(&wake, 1, 0) == 1;
    auto start = std::chrono::steady_clock::now();
    system.delay_ms(5000);
    bool cut_short = std::chrono::steady_clock::now() - start < std::chrono::seconds(2);
    return quiet_before && system.stop_requested() && system.stop_exit_status() == 128 + SIGTERM &&
           woken && cut_short && fs::exists(path);
}

TEST(HostSignalsDeathTest, ACaughtStopIsRecordedWakesAndCutsPausesShort) {
    std::string path = temporary_file("pxr-stop-");
    EXPECT_EXIT(std::exit(caught_stop_behaves(path) ? 0 : 1), ::testing::ExitedWithCode(0), "");
    fs::remove(path);
}

// In the child: true when a hang-up ignored from the start (nohup) stays ignored.
bool ignored_hang_up_stays_ignored() {
    signal(SIGHUP, SIG_IGN);
    install_signal_handlers();
    catch_stop_signals();
    raise(SIGHUP);
    return !stop_pending();
}

TEST(HostSignalsDeathTest, AHangUpIgnoredFromTheStartStaysIgnored) {
    EXPECT_EXIT(std::exit(ignored_hang_up_stays_ignored() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

TEST(HostEmergency, RestoresTheTerminalOnlyWhileTheScreenIsShown) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios shell_modes{};
    ASSERT_EQ(tcgetattr(terminal, &shell_modes), 0);
    ASSERT_NE(shell_modes.c_lflag & ICANON, 0u);
    remember_terminal(terminal, "LEAVE", 5);
    termios raw_modes = shell_modes;
    cfmakeraw(&raw_modes);
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw_modes), 0);

    auto canonical = [&] {
        termios now{};
        tcgetattr(terminal, &now);
        return (now.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
    };
    set_screen_active(false);  // the shell has the terminal: it is left alone
    emergency_cleanup();
    EXPECT_FALSE(canonical());
    pollfd output{master, POLLIN, 0};
    EXPECT_EQ(poll(&output, 1, 0), 0);

    set_screen_active(true);
    emergency_cleanup();
    EXPECT_TRUE(canonical());
    char bytes[16] = {};
    ASSERT_EQ(poll(&output, 1, 1000), 1);
    EXPECT_EQ(std::string(bytes, read(master, bytes, sizeof bytes)), "LEAVE");
    close(terminal);
    close(master);
}

// A signal that a thread holds back while it makes a temporary file goes to another thread:
// that one's clean-up waits until the file is made and remembered, then removes it.
TEST(HostSignalsDeathTest, ACleanUpOnAnotherThreadWaitsForTheFileBeingMade) {
    std::string path = temporary_file("pxr-made-");
    fs::remove(path);
    auto* made = static_cast<std::atomic<bool>*>(mmap(nullptr, sizeof(std::atomic<bool>),
                                                      PROT_READ | PROT_WRITE,
                                                      MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(made, MAP_FAILED);
    new (made) std::atomic<bool>(false);
    EXPECT_EXIT(
        {
            install_signal_handlers();
            std::atomic<bool> making{false};
            std::thread maker([&] {
                sigset_t all;
                sigfillset(&all);
                pthread_sigmask(SIG_BLOCK, &all, nullptr);
                if (!begin_temporary_file()) {
                    std::exit(3);
                }
                making = true;
                usleep(200000);  // the signal arrives meanwhile, on the main thread
                std::ofstream(path) << "lines";
                remember_temporary_file(path.c_str());
                *made = true;
                end_temporary_file();
                usleep(2000000);
            });
            while (!making) {
            }
            raise(SIGABRT);
            maker.join();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(made->load()) << "the clean-up did not wait for the file being made";
    EXPECT_FALSE(fs::exists(path)) << "the file made during the clean-up was left behind";
    fs::remove(path);
    munmap(made, sizeof(std::atomic<bool>));
}

TEST(HostEmergency, ForgottenFilesStay) {
    std::string kept = temporary_file("pxr-kept-");
    std::string removed = temporary_file("pxr-removed-");
    remember_temporary_file(kept.c_str());
    remember_temporary_file(removed.c_str());
    forget_temporary_file(kept.c_str());  // deleted or renamed into place by the program
    emergency_cleanup();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(removed));
    fs::remove(kept);
}

}  // namespace
}  // namespace pxr

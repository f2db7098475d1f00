// The paper setting as a user gives it: PXR_PAPER first, then the host's own setting through
// libpaper (PAPERSIZE, then the paper file that PAPERCONF names), Letter otherwise.
#include "platform/host_paper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Sets (or, with no value, unsets) an environment variable for the test's lifetime.
class ScopedEnv {
  public:
    // Only the pointer to the variable's name is kept, so it must outlive the object; the string
    // literals used below do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) {
            // Copied into a string because the setenv() or unsetenv() that follows may invalidate
            // the pointer from getenv().
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // An unset variable and an empty one are different states: old_ without a value means the
    // variable did not exist, so it is unset again rather than set to "".
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly after another object had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HostPaperTest, OverrideThenHostSettingThenLetter) {
    // The process id keeps test runs at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("pxr-paper-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The comment line before the name checks that libpaper skips it when reading the paper file.
    std::ofstream(folder / "a4") << "# the office\na4\n";
    std::ofstream(folder / "letter") << "letter\n";
    struct Case {
        std::optional<std::string> pxr_paper, papersize, paper_file;
        uint16_t expected;
    };
    // Never created, so PAPERCONF pointing here stands for a host with no paper file.
    const std::string none = (folder / "missing").string();
    const std::string a4_file = (folder / "a4").string();
    const std::string letter_file = (folder / "letter").string();
    const Case cases[] = {
        {"a4", std::nullopt, letter_file, PAPER_A4},
        {"A4", "letter", letter_file, PAPER_A4},
        {"letter", "a4", a4_file, PAPER_LETTER},
        {"Letter", std::nullopt, a4_file, PAPER_LETTER},
        {"legal", std::nullopt, a4_file, PAPER_A4},  // not one of the two: the host decides
        {"", "a4", none, PAPER_A4},
        {std::nullopt, "A4", letter_file, PAPER_A4},
        {std::nullopt, "letter", a4_file, PAPER_LETTER},
        {std::nullopt, "legal", a4_file, PAPER_LETTER},  // other sizes print as Letter
        {std::nullopt, "nonsense", a4_file, PAPER_LETTER},
        {std::nullopt, std::nullopt, a4_file, PAPER_A4},
        {std::nullopt, std::nullopt, letter_file, PAPER_LETTER},
        {std::nullopt, std::nullopt, none, PAPER_LETTER},  // nothing says otherwise
    };
    for (const auto& c : cases) {
        // All three variables are set or unset for every case, so the settings of the machine
        // running the test cannot leak in.
        ScopedEnv pxr_paper("PXR_PAPER", c.pxr_paper);
        ScopedEnv papersize("PAPERSIZE", c.papersize);
        ScopedEnv paperconf("PAPERCONF", c.paper_file);
        HostPaper paper;
        EXPECT_EQ(paper.paper_size(), c.expected)
            << c.pxr_paper.value_or("-") << " " << c.papersize.value_or("-") << " "
            << c.paper_file.value_or("-");
    }
    fs::remove_all(folder);
}

TEST(HostPaperTest, PlatformWithoutPaperServicePrintsOnLetter) {
    // The installed platform is shared by the whole process, so it is kept here and put back at
    // the end for later tests.
    Platform saved = platform();
    Platform bare;
    set_platform(bare);
    EXPECT_EQ(paper_size(), PAPER_LETTER);
    HostPaper host;
    bare.paper = &host;
    // Installed again after its paper member was filled in; from here paper_size() goes through
    // the HostPaper object.
    set_platform(bare);
    {
        ScopedEnv pxr_paper("PXR_PAPER", "a4");
        EXPECT_EQ(paper_size(), PAPER_A4);
    }
    set_platform(saved);
}

}  // namespace
}  // namespace pxr

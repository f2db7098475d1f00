// The paper setting as a user gives it: PXR_PAPER first, then the host's own setting as
// libpaper reads it (PAPERSIZE, then the paper file that PAPERCONF names), Letter otherwise;
// the same settings give the paper that libpaper's own paperconf gives, where it is installed.
#include "platform/host_paper.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/scoped_env.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Each row sets the three variables anew and asks a new HostPaper. Neighbouring rows make the
// sources disagree, so that a wrong order of precedence changes the result: {"letter", "a4",
// a4_file} gives Letter only if PXR_PAPER is asked first.
TEST(HostPaperTest, OverrideThenHostSettingThenLetter) {
    // The process number keeps test programs that run at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("pxr-paper-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "a4") << "# the office\na4\n";
    std::ofstream(folder / "letter") << "letter\n";
    struct Case {
        std::optional<std::string> pxr_paper, papersize, paper_file;
        uint16_t expected;
    };
    // This file is never created, so it stands for a host without a paper setting.
    const std::string none = (folder / "missing").string();
    const std::string a4_file = (folder / "a4").string();
    const std::string letter_file = (folder / "letter").string();
    // Every row gives PAPERCONF a value, so the /etc/papersize of the machine that runs the test
    // cannot affect a result.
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

TEST(HostPaperTest, PaperFileNamesItsFirstWord) {
    struct Case {
        const char* contents;
        const char* name;
    };
    // A carriage return counts as a blank, so a file with "\r\n" line ends still gives "A4". In
    // the second row the comment and the empty line are passed over and the search stops at the
    // first word, leaving "letter" unread.
    const Case cases[] = {
        {"a4\n", "a4"},
        {"  # the office\n\n\tA4  letter\n", "A4"},
        {"#a4\nletter", "letter"},
        {"a4#x\n", "a4#x"},  // a '#' inside a word is part of it
        {"letter # US\n", "letter"},
        {"A4\r\n", "A4"},
        {"", ""},
        {"\n \n", ""},
        {"# only a comment", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paper_name_in(c.contents), c.name) << c.contents;
    }
}

// paperconf's answer for the environment of this process: A4 when it gives A4's size in
// points, Letter for another paper or a name it does not know; -1 without paperconf.
int paperconf_answer() {
    // The child process inherits this one's environment, so the PAPERSIZE and PAPERCONF that a
    // test has set decide its answer.
    FILE* pipe = popen("paperconf -s 2>/dev/null", "r");
    if (pipe == nullptr) {
        return -1;
    }
    double width = 0, height = 0;
    int fields = std::fscanf(pipe, "%lf %lf", &width, &height);
    int status = pclose(pipe);
    // The shell exits with 127 when it finds no such command, and only that means there is nothing
    // to compare with. Another failure without two numbers is paperconf refusing the name, which
    // the code under test answers with Letter.
    if (status != 0 && fields != 2) {
        return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : PAPER_LETTER;
    }
    // A4 is 210 by 297 mm, which at 72 points to the inch is 595.276 by 841.89; the tolerance of
    // one point allows for sizes printed rounded.
    bool a4 = std::fabs(width - 595.276) < 1 && std::fabs(height - 841.89) < 1;
    return a4 ? PAPER_A4 : PAPER_LETTER;
}

TEST(HostPaperTest, SameSettingsGiveLibpapersPaper) {
    if (std::system("command -v paperconf >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no paperconf (libpaper-utils) to compare with";
    }
    fs::path folder = fs::temp_directory_path() / ("pxr-paperconf-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::vector<std::string> files = {"a4\n",
                                            "  # the office\n\n\tA4  letter\n",
                                            "#a4\nletter",
                                            "a4#x\n",
                                            "letter # US\n",
                                            "A4\r\n",
                                            "",
                                            "# only a comment\n",
                                            "legal\n",
                                            "Letter\n"};
    // The empty value must win over the file, giving Letter even where the file says a4. "a4 " has
    // a blank at its end that is not trimmed from a variable, so it is not the name "a4" either.
    const std::vector<std::optional<std::string>> papersizes = {
        std::nullopt, "", "a4", "A4", "letter", "legal", "nonsense", "a4 "};
    // paperconf knows nothing of PXR_PAPER, so a value left in the environment would make the two
    // disagree.
    ScopedEnv pxr_paper("PXR_PAPER", std::nullopt);
    int compared = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        fs::path file = folder / ("papersize" + std::to_string(f));
        std::ofstream(file, std::ios::binary) << files[f];
        for (const auto& papersize : papersizes) {
            ScopedEnv size("PAPERSIZE", papersize);
            ScopedEnv conf("PAPERCONF", file.string());
            int expected = paperconf_answer();
            ASSERT_NE(expected, -1);
            HostPaper paper;
            EXPECT_EQ(paper.paper_size(), expected)
                << "PAPERSIZE " << papersize.value_or("unset") << ", file '" << files[f] << "'";
            ++compared;
        }
    }
    // Ten files by eight values make 80 comparisons; the count shows that no pair was passed over.
    EXPECT_EQ(compared, static_cast<int>(files.size() * papersizes.size()));
    fs::remove_all(folder);
}

// The platform is shared by the whole test program, so the one in force is kept and put back at
// the end, while the local HostPaper that the bare one points to still exists.
TEST(HostPaperTest, PlatformWithoutPaperServicePrintsOnLetter) {
    Platform saved = platform();
    Platform bare;
    set_platform(bare);
    EXPECT_EQ(paper_size(), PAPER_LETTER);
    HostPaper host;
    bare.paper = &host;
    set_platform(bare);
    {
        ScopedEnv pxr_paper("PXR_PAPER", "a4");
        EXPECT_EQ(paper_size(), PAPER_A4);
    }
    set_platform(saved);
}

}  // namespace
}  // namespace pxr

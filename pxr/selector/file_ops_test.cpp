// Delete, rename, log in a drive and the shell, driven through the selector's keys.
#include "pxr/selector/file_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/unprivileged.h"
#include "pxr/selector/selector_fixture.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator promises no order, and the tests compare whole vectors.
// Folders are listed along with files.
std::vector<std::string> host_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// toupper is undefined for negative values other than EOF, so each char goes through unsigned char
// first.
std::string upper_text(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Joins key scripts, so that a test can put typed text between single keys. The left side is taken
// by value and extended, which leaves the caller's vector as it was.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using FileOpsTest = SelectorTest;

// ---------------------------------------------------------------- delete

TEST_F(FileOpsTest, DeletingTheFirstRecordOfPageTwoHighlightsTheLastOfPageOne) {
    // With 80 entries to a page, the 81st file, F080.GIF, stands alone on page two. Deleting it
    // from place 0 there makes step_cursor_back go to place 79 of page one, which is F079.GIF.
    write_files("", "F%03d.GIF", 81);
    run({KEY_PGDN, 'd', 'y'});
    EXPECT_TRUE(shows(shot(2), "Y to delete F080.GIF"));
    EXPECT_FALSE(fs::exists(tp_.host_path("F080.GIF")));
    EXPECT_EQ(text(final_shot(), 4, 0, 15), "[ Page 1 of 1 ]");
    EXPECT_EQ(highlighted(final_shot()), "F079.GIF");
}

TEST_F(FileOpsTest, DeleteRemovesTheRecordAndStepsBack) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    // The highlight is on C.GIF at place 2. remove_from_list gives its record a name starting with
    // 0xFF, which sorts it behind the others, lowers the count to 2 and steps the cursor back to
    // place 1, B.GIF.
    run({KEY_DOWN, KEY_DOWN, 'D', 'Y', KEY_F1});
    EXPECT_EQ(host_names(tp_.root()), (std::vector<std::string>{"A.GIF", "B.GIF"}));
    EXPECT_EQ(text(final_shot(), 3, 3, 13), " A.GIF       ");
    EXPECT_EQ(text(final_shot(), 3, 4, 13), " B.GIF       ");
    // The record is still in memory behind the last entry, so this checks that it is not drawn.
    EXPECT_EQ(text(final_shot(), 3, 5, 13), std::string(13, ' '));
    EXPECT_EQ(highlighted(final_shot()), "B.GIF");
}

TEST_F(FileOpsTest, DeleteAnsweredOtherThanYKeepsTheFile) {
    tp_.write_host_file("A.GIF", "a");
    // Shot 2 is the screen after two keys. delete_highlighted asks for a redraw whatever the
    // answer was, so the question must be gone by then. F5 then shows that the key loop goes on
    // and hands the key to the file action.
    run({'d', 'n', KEY_F5});
    EXPECT_TRUE(fs::exists(tp_.host_path("A.GIF")));
    EXPECT_FALSE(shows(shot(2), "Y to delete"));
    ASSERT_EQ(key_calls().size(), 1u);
}

// A delete the host refuses keeps the list; one of a file that has gone since it was listed
// reads the folder again, since the list no longer shows it.
TEST_F(FileOpsTest, FailedDeleteSaysWhyAndReadsTheListAgainOnlyWhenTheFileHasGone) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    // Runs while the question is on the screen, so the file goes between D and Y. The delete then
    // fails with an error that names_stale_entry accepts, and clearing rescan brings up a list
    // with B.GIF in the first place.
    keyboard_.hooks[1] = [this] { fs::remove(tp_.host_path("A.GIF")); };
    run({'D', 'Y', ' ', KEY_F5});
    EXPECT_TRUE(shows(shot(2), "Can't delete A.GIF"));
    EXPECT_TRUE(shows(shot(2), "(No such file or"));
    EXPECT_TRUE(shows(shot(2), "directory)"));
    // The box with the reason stands where the question stood, so that none of it shows.
    auto first_corner = [](const ScreenShot& s) {
        // A cell is a character byte followed by an attribute byte, so the characters lie at even
        // offsets. The scan runs row by row, and -1 means that no cell matched.
        for (size_t cell = 0; cell < s.size() / 2; ++cell) {
            if (s[cell * 2] == 0xDA) {
                return static_cast<int>(cell);
            }
        }
        return -1;
    };
    // Comparing the two corners is enough to show that the second box starts in the same cell as
    // the first.
    EXPECT_EQ(first_corner(shot(2)), first_corner(shot(1)));
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].name, "B.GIF") << "the folder was read again";

    tp_.write_host_file("A.GIF", "a");
    fs::permissions(tp_.root(), fs::perms(0777));
    int result = run_as_test_user([this] {
        // The first run left a recorded call, which would upset the count of one expected below.
        calls.clear();
        keyboard_ = PhotoKeyboard();
        install_keyboard();
        run({'D', 'Y', ' ', KEY_F5});
        bool said_why =
            shows(shot(2), "Can't delete A.GIF") && shows(shot(2), "(Permission denied)");
        bool kept = key_calls().size() == 1 && key_calls()[0].name == "A.GIF";
        // The function can give back one int, so the two findings are packed as bits: 3 means that
        // the reason was missing and the list changed too.
        return (said_why ? 0 : 1) | (kept ? 0 : 2);
    });
    EXPECT_EQ(result, 0) << "1: no reason, 2: the list changed";
    EXPECT_TRUE(fs::exists(tp_.host_path("A.GIF")));
}

TEST_F(FileOpsTest, DeleteAndRenameOnADirectoryDoNothing) {
    // A.GIF sorts before SUB, so one KEY_DOWN puts the highlight on the directory.
    tp_.write_host_file("SUB/X.GIF", "x");
    tp_.write_host_file("A.GIF", "a");
    // After D or R on SUB the next key is read at once by the key loop.
    run({KEY_DOWN, 'D', KEY_F5, 'R', KEY_F5});
    EXPECT_FALSE(shows(shot(2), "Y to delete"));
    EXPECT_FALSE(shows(shot(4), "New name for"));
    EXPECT_TRUE(fs::exists(tp_.host_path("SUB/X.GIF")));
    // Had D or R opened a box, it would have swallowed the F5 behind it, and fewer than two calls
    // would be recorded.
    ASSERT_EQ(key_calls().size(), 2u);
    EXPECT_EQ(key_calls()[1].name, "SUB");
}

TEST_F(FileOpsTest, DeletingTheLastFileLeadsToTheNoFilesDialogue) {
    tp_.write_host_file("ONLY.GIF", "o");
    // Deleting the last record clears rescan, so the folder is read again and found empty. The Esc
    // is then read by the dialogue and not by the key loop.
    run({'D', 'Y', KEY_ESC});
    EXPECT_FALSE(fs::exists(tp_.host_path("ONLY.GIF")));
    EXPECT_TRUE(shows(shot(2), "There are no files on"));
    EXPECT_EQ(keyboard_.next, 3u) << "Esc in the dialogue ends the program";
}

// ---------------------------------------------------------------- rename

struct RenameCase {
    // Also the name of the test instance, so it must be unique and made of letters, digits and
    // underscores.
    const char* label;
    std::vector<uint16_t> keys;  // after R
    std::vector<std::string> files_after;
    bool refused;
    const char* reason = "";  // how the refusal's reason starts
};

// Takes its keys from a RenameCase. The script is KEY_DOWN and R, the keys of the case, then F5.
class RenameTest : public SelectorTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, RenamesWithinTheEightThreeRule) {
    const RenameCase& c = GetParam();
    tp_.write_host_file("PICTURE.GIF", "picture");
    tp_.write_host_file("OTHER.GIF", "other");
    // OTHER.GIF sorts first, so KEY_DOWN moves to PICTURE.GIF. F5 closes the script after the keys
    // of the case.
    run(std::vector<uint16_t>{KEY_DOWN, 'R'} + c.keys + std::vector<uint16_t>{KEY_F5});
    EXPECT_TRUE(shows(shot(2), "New name for PICTURE.GIF"));
    EXPECT_EQ(host_names(tp_.root()), c.files_after);
    // F5 is the last key of the script, so this shot is taken when the last key of the case is
    // due. In a refused case that is the key that puts the box away, and the refusal is still on
    // the screen.
    EXPECT_EQ(shows(shot(script_length_ - 2), "Can't rename PICTURE.GIF"), c.refused);
    EXPECT_TRUE(shows(shot(script_length_ - 2), c.reason)) << c.reason;
    // Checked by content, since a rename onto OTHER.GIF would leave a file of that name in place.
    EXPECT_EQ(tp_.read_host_file("OTHER.GIF"), "other");
}

// Starts with Esc because the field opens with the old name in it; without the Esc the text would
// be added behind that name.
std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> keys = {KEY_ESC};
    for (char c : text) {
        // Without the cast a char beyond 0x7F could be negative and turn into a key code above
        // 0xFF.
        keys.push_back(static_cast<uint8_t>(c));
    }
    keys.push_back(KEY_ENTER);
    return keys;
}
// The additional key answers the box that gives the reason. Left out, the box would take the F5
// that ends the script.
std::vector<uint16_t> refused(const std::string& text) {
    return typed(text) + std::vector<uint16_t>{' '};
}
// In the sorted order that host_names returns.
const std::vector<std::string> UNCHANGED = {"OTHER.GIF", "PICTURE.GIF"};

// The field takes 12 characters, so LANDSCAPE.PCX arrives as LANDSCAPE.PC; its first 8 give
// LANDSCAP, and the old extension is added. AB.CDEFGHIJ is cut to AB.CDEFG and then at the dot,
// giving AB. In .GIF the dot stands first, which leaves no base name. Enter alone keeps
// PICTURE.GIF, refused because a file of that name exists, while an emptied field ends the rename
// without a box.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{"long_name", typed("LANDSCAPE.PCX"), {"LANDSCAP.GIF", "OTHER.GIF"}, false},
        RenameCase{"lower_case", typed("new"), {"NEW.GIF", "OTHER.GIF"}, false},
        RenameCase{"dot_within_eight", typed("AB.CDEFGHIJ"), {"AB.GIF", "OTHER.GIF"}, false},
        RenameCase{"esc_then_enter", {KEY_ESC, KEY_ENTER}, UNCHANGED, false},
        RenameCase{"unchanged_name", {KEY_ENTER, ' '}, UNCHANGED, true, "(a file of that name"},
        RenameCase{"existing_target", refused("OTHER"), UNCHANGED, true, "(a file of that name"},
        RenameCase{"parent_path", refused("..\\X"), UNCHANGED, true, "(a file name can't hold \\)"},
        RenameCase{"slash", refused("SUB/X"), UNCHANGED, true},
        RenameCase{"drive_colon", refused("C:X"), UNCHANGED, true},
        RenameCase{"wildcard", refused("A*B"), UNCHANGED, true, "(a file name can't hold *)"},
        RenameCase{"blank", refused("A B"), UNCHANGED, true, "(a file name can't hold a"},
        RenameCase{"no_base_name", refused(".GIF"), UNCHANGED, true, "(not a valid file name)"}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return info.param.label; });

TEST_F(FileOpsTest, RenamedRecordIsUntaggedAndSortedWhileTheCursorStays) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    // A.GIF is tagged and then renamed to Z.GIF. Writing its new label overwrites the tag, and
    // sorting moves the record to the end, so place 0 now holds B.GIF.
    run(std::vector<uint16_t>{'T', KEY_UP, 'R'} + typed("Z") + std::vector<uint16_t>{KEY_F1});
    const ScreenShot& s = final_shot();
    EXPECT_EQ(text(s, 3, 3, 13), " B.GIF       ");
    EXPECT_EQ(text(s, 3, 5, 13), " Z.GIF       ");
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].name, "B.GIF") << "nothing tagged, the cursor stayed on place 0";
    // A count of 0 tells the action that it got the highlighted file and not one of a tagged set.
    EXPECT_EQ(key_calls()[0].count, 0);
}

TEST_F(FileOpsTest, RenameFieldShowsTheOldNameTypedIn) {
    tp_.write_host_file("PICTURE.GIF", "p");
    run({'R', KEY_ESC, KEY_ENTER});
    // Column 28, row 13 is where rename_highlighted puts the 12-character field. The old name has
    // 11 characters, and the last cell is one of the blanks that edit_line writes first.
    EXPECT_EQ(text(shot(1), 28, 13, 12), "PICTURE.GIF ");
    EXPECT_EQ(attribute(shot(1), 28, 13), INVERSE);
    // After Esc the whole field must be blank, with nothing of the old name left.
    EXPECT_EQ(text(shot(2), 28, 13, 12), std::string(12, ' '));
}

// ---------------------------------------------------------------- names that are not 8.3

TEST_F(FileOpsTest, HostNamesThatAreNotEightThreeAreHandledThroughTheirAliases) {
    tp_.write_host_file("holiday picture.gif", "holiday");
    tp_.write_host_file("lower.gif", "lower");
    tp_.write_host_file("keep me please.gif", "keep");
    run({'T', KEY_F1});
    ASSERT_EQ(key_calls().size(), 1u);
    std::string alias = key_calls()[0].name;
    // Compared up to the tilde, so the test does not depend on the number that follows it.
    EXPECT_EQ(alias.substr(0, 7), "HOLIDA~");
    // This name fits 8.3 already and is shown in upper case, without a tilde.
    EXPECT_TRUE(shows(final_shot(), "LOWER.GIF"));
    EXPECT_TRUE(shows(final_shot(), "KEEPME~"));
}

TEST_F(FileOpsTest, AliasesRenameAndDeleteTheHostFilesTheyStandFor) {
    tp_.write_host_file("holiday picture.gif", "holiday");
    tp_.write_host_file("keep me please.gif", "keep");
    tp_.write_host_file("zz long name.gif", "long");
    // Sorted: HOLIDA~1, KEEPME~1, ZZLONG~1. Rename the first, delete the last.
    run(std::vector<uint16_t>{'R'} + typed("TRIP") + std::vector<uint16_t>{KEY_END, 'D', 'Y'});
    std::vector<std::string> names = host_names(tp_.root());
    ASSERT_EQ(names.size(), 2u);
    // Two files are left, and their order depends on the case in which the new name was stored.
    // The renamed one is therefore found as the one that is not the kept file.
    std::string renamed = names[0] == "keep me please.gif" ? names[1] : names[0];
    EXPECT_NE(std::find(names.begin(), names.end(), "keep me please.gif"), names.end());
    EXPECT_EQ(upper_text(renamed), "TRIP.GIF");
    // The content shows that the alias led to the holiday picture and not to another file.
    EXPECT_EQ(tp_.read_host_file(renamed), "holiday");
}

// Three photos that share a stem: every key acts on the file the highlight shows, after
// other aliased files went away or were renamed. Host files are checked by content.
TEST_F(FileOpsTest, AliasesOnScreenReachTheFilesShownAfterDeletesAndRenames) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::map<std::string, std::string> host_after;
    };
    // In the first case the cursor is at place 0 and stays there after the delete, so the second D
    // meets photo 2. In the second case FIRST.GIF still sorts before the aliases that start with
    // HOLIDA, so one KEY_DOWN from it reaches photo 2.
    const Case cases[] = {
        {"delete the first, then the one now highlighted",
         {'D', 'Y', 'D', 'Y'},
         {{"Holiday photo 3.gif", "three"}}},
        {"rename the first, then the second",
         std::vector<uint16_t>{'R'} + typed("FIRST") + std::vector<uint16_t>{KEY_DOWN, 'R'} +
             typed("SECOND"),
         {{"FIRST.gif", "one"}, {"SECOND.gif", "two"}, {"Holiday photo 3.gif", "three"}}},
    };
    for (const Case& c : cases) {
        // Clears away what the previous case left; otherwise its files would be listed and change
        // which one the highlight meets.
        for (const std::string& name : host_names(tp_.root())) {
            fs::remove(tp_.host_path(name));
        }
        tp_.write_host_file("Holiday photo 1.gif", "one");
        tp_.write_host_file("Holiday photo 2.gif", "two");
        tp_.write_host_file("Holiday photo 3.gif", "three");
        keyboard_ = PhotoKeyboard();
        install_keyboard();
        run(c.keys);
        std::map<std::string, std::string> host;
        for (const std::string& name : host_names(tp_.root())) {
            host[name] = tp_.read_host_file(name);
        }
        // The whole map is compared, so a wrong name, a wrong content and a surplus file are all
        // caught.
        EXPECT_EQ(host, c.host_after) << c.what;
    }
}

// The host files of a folder and their content.
std::map<std::string, std::string> contents_of(const std::string& folder) {
    // Keyed by the name as the host spells it, so names that differ in case alone stay apart.
    std::map<std::string, std::string> host;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        host[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return host;
}

// Holiday photo 1 is removed from outside and a file named like its alias comes: D then Y on
// the listed HOLIDA~1.PNG deletes nothing, says why, and the folder is read again.
class VanishedAliasTest : public SelectorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VanishedAliasTest, DeleteThroughTheAliasOfAFileThatWentDeletesNothingElse) {
    const char* twin = GetParam();
    tp_.write_host_file("Holiday photo 1.png", "one");
    tp_.write_host_file("Holiday photo 2.png", "two");
    tp_.write_host_file("Holiday photo 3.png", "three");
    // Runs before D is handed over, when the list is already drawn. The record of HOLIDA~1.PNG is
    // therefore still highlighted, although its file has gone and the twin has come.
    keyboard_.hooks[0] = [this, twin] {
        fs::remove(tp_.host_path("Holiday photo 1.png"));
        tp_.write_host_file(twin, "new");
    };
    run({'D', 'Y', ' ', KEY_F5}, "*.PNG");
    EXPECT_TRUE(shows(shot(2), "Can't delete HOLIDA~1.PNG"));
    // The reason is wrapped inside the box, so the test looks for the part that stands on one
    // line.
    EXPECT_TRUE(shows(shot(2), "(No such file or"));
    EXPECT_EQ(
        contents_of(tp_.root()),
        (std::map<std::string, std::string>{
            {twin, "new"}, {"Holiday photo 2.png", "two"}, {"Holiday photo 3.png", "three"}}));
    // Photos 2 and 3 keep their numbers, and the number 1 is not given out again, so the twin gets
    // the next one, 4.
    EXPECT_TRUE(shows(final_shot(), "HOLIDA~4.PNG")) << "the new file's own alias";
    EXPECT_FALSE(shows(final_shot(), "HOLIDA~1.PNG"));
}

INSTANTIATE_TEST_SUITE_P(Twins, VanishedAliasTest,
                         ::testing::Values("holida~1.png", "HOLIDA~1.PNG"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the file name itself, with its tilde and dot, cannot
                             // serve. The first letter tells the two cases apart.
                             return std::string(info.param[0] == 'h' ? "lower" : "upper") +
                                    "_case_twin";
                         });

// A folder of four holiday photos; photo 1 is deleted, then the folder is replaced from
// outside by a copy of itself (mv pics pics.bak && cp -a pics.bak pics). D then Y on the
// listed HOLIDA~2.PNG is refused (the copy's files are not the ones listed) and the folder is
// read again under the same aliases; D then Y on HOLIDA~2.PNG then deletes photo 2.
TEST_F(FileOpsTest, AFolderReplacedByItsCopyKeepsItsAliasesAndDeletesTheFileShown) {
    for (const char* n : {"1", "2", "3", "4"}) {
        // Each file holds its own number, so the maps below show which photo survived.
        tp_.write_host_file(std::string("pics/Holiday photo ") + n + ".png", n);
    }
    // The selector starts inside the folder that is going to be replaced.
    ASSERT_TRUE(platform().files->change_directory("PICS").ok);
    // Runs when the fourth key is due, after photo 1 has been deleted, so the copy holds photos 2
    // to 4.
    keyboard_.hooks[3] = [this] {
        fs::rename(tp_.host_path("pics"), tp_.host_path("pics.bak"));
        fs::copy(tp_.host_path("pics.bak"), tp_.host_path("pics"), fs::copy_options::recursive);
    };
    // The parent entry sorts first, so KEY_DOWN reaches HOLIDA~1.PNG. Deleting that steps the
    // cursor back to the top, and the next KEY_DOWN is on HOLIDA~2.PNG. The blank puts the refusal
    // away, the folder is read again, and a further KEY_DOWN, D and Y delete photo 2.
    run({KEY_DOWN, 'D', 'Y', KEY_DOWN, 'D', 'Y', ' ', KEY_DOWN, 'D', 'Y', KEY_F5}, "*.PNG");
    EXPECT_TRUE(shows(shot(2), "Y to delete HOLIDA~1.PNG"));
    EXPECT_TRUE(shows(shot(5), "Y to delete HOLIDA~2.PNG"));
    EXPECT_TRUE(shows(shot(6), "Can't delete HOLIDA~2.PNG"));
    EXPECT_TRUE(shows(shot(6), "(no longer the file"));
    EXPECT_EQ(highlighted(shot(8)), "HOLIDA~2.PNG") << "read again under the same aliases";
    EXPECT_TRUE(shows(shot(8), "HOLIDA~4.PNG"));
    EXPECT_EQ(contents_of(tp_.host_path("pics")),
              (std::map<std::string, std::string>{{"Holiday photo 3.png", "3"},
                                                  {"Holiday photo 4.png", "4"}}));
    // Photos 2, 3 and 4 are still in the folder that was moved away: the delete went to the copy.
    EXPECT_EQ(contents_of(tp_.host_path("pics.bak")).size(), 3u);
}

// Renaming keeps the host file's own extension as written; the list shows the new name.
TEST_F(FileOpsTest, RenameKeepsTheHostFilesOwnExtension) {
    struct Case {
        const char* host_name;
        const char* typed;
        const char* host_after;
        const char* listed_after;
    };
    // The list shows an extension cut to three characters, the host keeps it whole: x.JPEG renamed
    // with Y becomes Y.JPEG on the host and Y.JPE in the list.
    const Case cases[] = {
        {"phone.webp", "PHONE2", "PHONE2.webp", "PHONE2.WEB"},
        {"x.JPEG", "Y", "Y.JPEG", "Y.JPE"},
        {"a.heic", "b", "B.heic", "B.HEI"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : host_names(tp_.root())) {
            fs::remove(tp_.host_path(name));
        }
        tp_.write_host_file(c.host_name, "picture");
        keyboard_ = PhotoKeyboard();
        install_keyboard();
        run(std::vector<uint16_t>{'R'} + typed(c.typed) + std::vector<uint16_t>{KEY_F5},
            "*.WEB;*.JPE;*.HEI");
        EXPECT_EQ(host_names(tp_.root()), std::vector<std::string>{c.host_after}) << c.host_name;
        EXPECT_EQ(highlighted(final_shot()), c.listed_after) << c.host_name;
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(key_calls().empty());
        // The calls of earlier cases may still be recorded, so the latest one is taken.
        EXPECT_EQ(key_calls().back().name, c.listed_after);
        EXPECT_TRUE(platform().files->exists(c.listed_after)) << c.listed_after;
    }
}

// A letter outside ASCII typed into the new name is refused with a word in the box, never
// dropped silently; a blank is refused when the name is entered.
TEST_F(FileOpsTest, RenameRefusesCharactersAFileNameCannotHoldAndSaysSo) {
    tp_.write_host_file("PICTURE.GIF", "p");
    // R, Esc, then "\x82te" (the code page's e with an acute accent first), Enter.
    run({'R', KEY_ESC, 0x82, 't', 'e', KEY_ENTER, KEY_F5});
    // After R, Esc and 0x82 the word of name_refuses stands at its place, column 27 of row 12. It
    // is 20 characters long: 4 before the letter, the letter and 15 after it.
    EXPECT_EQ(text(shot(3), 27, 12, 20), " No \x82 in a file name");
    EXPECT_EQ(text(shot(3), 28, 13, 3), "   ") << "the letter was not taken";
    // The refused letter left the cursor where it was, so t and e make up the whole name.
    EXPECT_EQ(host_names(tp_.root()), std::vector<std::string>{"TE.GIF"});
}

// ---------------------------------------------------------------- log in a drive

struct LoginCase {
    const char* label;
    uint16_t key;
    // Drives count from A = 0, so 2 is C: and 3 is D:.
    int drive_after;
    bool offline_box;
    // Looked at when the drive is still C: afterwards, since NEW.GIF is written there.
    bool rescanned;
};

class LoginTest : public SelectorTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, LogsInReadableDrivesOnly) {
    const LoginCase& c = GetParam();
    tp_.write_host_file("A.GIF", "a");
    map_drive('D', tp_.host_path("d_drive"));
    tp_.write_host_file("d_drive/ON_D.GIF", "d");
    map_drive('E', tp_.host_path("e_drive"));
    // The letter stays mapped while its folder is gone, which differs from B:, a letter that was
    // never mapped.
    fs::remove_all(tp_.host_path("e_drive"));
    // Written while the box waits for the letter, after the folder was listed. It can appear in
    // the final list only if the folder was read again.
    keyboard_.hooks[1] = [this] { tp_.write_host_file("NEW.GIF", "n"); };
    run({'L', c.key, ' '});
    EXPECT_TRUE(shows(shot(1), "Enter a new drive letter"));
    EXPECT_EQ(shows(shot(2), "That drive is off line or"), c.offline_box);
    EXPECT_EQ(platform().files->current_drive(), c.drive_after);
    if (c.drive_after == 2) {
        EXPECT_EQ(shows(final_shot(), "NEW.GIF"), c.rescanned);
    } else {
        EXPECT_TRUE(shows(final_shot(), "ON_D.GIF"));
    }
}

// Esc is the one key here that leaves the list alone. The digit is no drive letter, yet
// log_in_drive still clears rescan, so the folder is read again. B: and E: show the box, stay on
// C: and lead to a new reading as well.
INSTANTIATE_TEST_SUITE_P(Keys, LoginTest,
                         ::testing::Values(LoginCase{"mapped_drive", 'd', 3, false, true},
                                           LoginCase{"digit", '5', 2, false, true},
                                           LoginCase{"esc", KEY_ESC, 2, false, false},
                                           LoginCase{"unmapped_drive", 'B', 2, true, true},
                                           LoginCase{"missing_directory", 'E', 2, true, true}),
                         [](const ::testing::TestParamInfo<LoginCase>& info) {
                             return info.param.label;
                         });

TEST_F(FileOpsTest, DriveProbeReportsOnlyDiskErrorsAndPutsTheHandlerBack) {
    map_drive('D', tp_.host_path("d_drive"));
    tp_.write_host_file("d_drive/X.GIF", "x");
    ASSERT_TRUE(platform().files->change_directory("\\").ok);
    int outer_calls = 0;
    // Stands for a handler that was in place before the probe. It counts its calls, which tells
    // whether the probe let an error through to it.
    platform().files->set_critical_error_handler([&outer_calls](int, bool) { ++outer_calls; });
    EXPECT_EQ(drive_is_offline(3), 0) << "TEMP.DAT need not exist";
    EXPECT_EQ(drive_is_offline(2), 0);
    EXPECT_EQ(drive_is_offline(1), 1);
    EXPECT_EQ(outer_calls, 0) << "our handler took the probe's error";
    // The probe must also put the current drive back.
    EXPECT_EQ(platform().files->current_drive(), 2);
    // The handler installed before the probe is in place again.
    platform().files->open_file("B:\\X", OPEN_READ);
    // B: is not mapped, so opening a file there raises a disk error, and the count goes from 0 to
    // 1 if the outer handler is back.
    EXPECT_EQ(outer_calls, 1);
    // The handler refers to outer_calls, which ends with this test, so it must not stay installed.
    platform().files->set_critical_error_handler(nullptr);
}

// ---------------------------------------------------------------- shell

// A system whose command interpreter changes the directory before it ends.
class WanderingShell : public TestSystem {
  public:
    bool run_program(const char* path, std::string* failure_reason) override {
        // Noted at the moment the program runs, since the display is active again by the time the
        // test can look.
        display_active_during_run = platform().display->active();
        platform().files->change_directory("\\");
        return TestSystem::run_program(path, failure_reason);
    }
    // Starts as true, so a shell that was never run fails the check for false.
    bool display_active_during_run = true;
};

class ShellTest : public SelectorTest {
  protected:
    // Copies the platform, exchanges one member and sets it again, so files, display and video
    // stay those of the fixture.
    void install_system(System* system) {
        Platform p = platform();
        p.system = system;
        set_platform(p);
    }
};

TEST_F(ShellTest, WithoutAnInterpreterShowsItsBoxAndReadsTheListAgain) {
    tp_.write_host_file("A.GIF", "a");
    // Written while the box is up, so NEW.GIF in the final list proves a fresh reading.
    keyboard_.hooks[1] = [this] { tp_.write_host_file("NEW.GIF", "n"); };
    run({'S', ' '});
    EXPECT_TRUE(shows(shot(1), "Neither COMSPEC nor SHELL"));
    EXPECT_TRUE(shows(shot(1), "Shell is unavailable."));
    EXPECT_TRUE(tp_.system.programs_run.empty());
    EXPECT_TRUE(shows(final_shot(), "NEW.GIF"));
}

struct InterpreterCase {
    const char* label;
    std::map<std::string, std::string> env;
    // Text put into message entry 32 before the run; null leaves the entry as it is.
    const char* entry_32;
    const char* expected;
};

class InterpreterTest : public ShellTest, public ::testing::WithParamInterface<InterpreterCase> {};

TEST_P(InterpreterTest, ChoosesTheInterpreter) {
    tp_.write_host_file("A.GIF", "a");
    tp_.system.env = GetParam().env;
    if (GetParam().entry_32 != nullptr) {
        std::strcpy(message_entry(32).text, GetParam().entry_32);
    }
    run({'s'});
    ASSERT_EQ(tp_.system.programs_run.size(), 1u);
    EXPECT_EQ(tp_.system.programs_run[0], GetParam().expected);
}

// Together the cases fix the order: entry 32, then COMSPEC, then SHELL. An empty COMSPEC counts as
// unset.
INSTANTIATE_TEST_SUITE_P(
    Sources, InterpreterTest,
    ::testing::Values(
        InterpreterCase{
            "comspec", {{"COMSPEC", "/bin/dash"}, {"SHELL", "/bin/bash"}}, nullptr, "/bin/dash"},
        InterpreterCase{"shell_when_comspec_unset", {{"SHELL", "/bin/bash"}}, nullptr, "/bin/bash"},
        InterpreterCase{"shell_when_comspec_empty",
                        {{"COMSPEC", ""}, {"SHELL", "/bin/sh"}},
                        nullptr,
                        "/bin/sh"},
        InterpreterCase{"entry_32_first", {{"COMSPEC", "/bin/dash"}}, "/bin/true", "/bin/true"}),
    [](const ::testing::TestParamInfo<InterpreterCase>& info) { return info.param.label; });

TEST_F(ShellTest, HandsTheTerminalOverAndComesBackToTheSameDirectory) {
    tp_.write_host_file("PICS/INSIDE.GIF", "i");
    tp_.write_host_file("OUTSIDE.GIF", "o");
    // The run starts in PICS and the shell goes to the root, so INSIDE.GIF in the final list,
    // without OUTSIDE.GIF, shows that the folder was restored.
    ASSERT_TRUE(platform().files->change_directory("PICS").ok);
    WanderingShell shell;
    shell.env["COMSPEC"] = "/bin/sh";
    install_system(&shell);
    run({'S', KEY_F5});
    ASSERT_EQ(shell.programs_run.size(), 1u);
    EXPECT_FALSE(shell.display_active_during_run);
    EXPECT_TRUE(platform().display->active());
    EXPECT_NE(shell.stdout_text.find("Type EXIT to return to Pixorel"), std::string::npos);
    EXPECT_TRUE(shows(final_shot(), "INSIDE.GIF"));
    EXPECT_FALSE(shows(final_shot(), "OUTSIDE.GIF"));
    EXPECT_FALSE(platform().video->cursor_visible());
}

// A shell that creates a sibling whose name sorts before the current folder's and would
// take its alias if aliases followed the listing.
class SiblingShell : public TestSystem {
  public:
    // Keeps a reference, so the platform object must outlive the shell.
    explicit SiblingShell(TestPlatform& tp) : tp_(tp) {}
    bool run_program(const char* path, std::string* failure_reason) override {
        // The two names part after "My Pict", where a blank sorts before the u of "My Pictures",
        // so the new folder comes first in a sorted listing.
        tp_.write_host_file("My Pict 2024/OTHER.GIF", "o");
        platform().files->change_directory("\\");
        return TestSystem::run_program(path, failure_reason);
    }

  private:
    TestPlatform& tp_;
};

TEST_F(ShellTest, ComesBackToTheSameFolderWhenASiblingTakesASimilarName) {
    tp_.write_host_file("My Pictures/INSIDE.GIF", "i");
    ASSERT_TRUE(platform().files->change_directory("My Pictures").ok);
    SiblingShell shell(tp_);
    shell.env["COMSPEC"] = "/bin/sh";
    install_system(&shell);
    run({'S', KEY_F5});
    ASSERT_EQ(shell.programs_run.size(), 1u);
    EXPECT_TRUE(shows(final_shot(), "INSIDE.GIF"));
    EXPECT_FALSE(shows(final_shot(), "OTHER.GIF"));
}

TEST_F(ShellTest, InterpreterThatCannotStartIsReportedAndWaitsForAKey) {
    tp_.write_host_file("A.GIF", "a");
    tp_.system.env["COMSPEC"] = "/no/such/shell";
    // Makes the test system report that the program did not start, which leads to the message
    // instead of a return from a shell.
    tp_.system.program_starts = false;
    run({'S', ' ', KEY_F5});
    EXPECT_EQ(text(shot(1), 0, 0, 39), "Error loading COMMAND.COM - hit any key");
    EXPECT_EQ(text(shot(1), 0, 1, 42), "/no/such/shell (No such file or directory)");
    EXPECT_EQ(attribute(shot(1), 0, 0), 0x0F);
    // The blank answers the message and is not passed on; F5 is the one key that reaches the file
    // action.
    ASSERT_EQ(key_calls().size(), 1u) << "the key after the message was only read";
}

// ---------------------------------------------------------------- the one-line editor

struct EditCase {
    const char* label;
    const char* initial;
    std::vector<uint16_t> keys;  // Enter is added
    const char* result;
};

class EditLineTest : public SelectorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineTest, EditsAndEchoesTheLine) {
    const EditCase& c = GetParam();
    keyboard_.keys = c.keys;
    // Without Enter edit_line would go on asking for keys after the script has run out.
    keyboard_.keys.push_back(KEY_ENTER);
    console_set_attribute(INVERSE);
    console_set_cursor(20, 7);
    char result[13];
    EXPECT_EQ(edit_line(12, c.initial, result), KEY_ENTER);
    EXPECT_STREQ(result, c.result);
    ScreenShot s;
    const BiosVideo& video = *platform().video;
    // edit_line is called directly here, without a key script run through the selector, so the
    // picture is copied from the active video page.
    std::memcpy(s.data(), video.page_address(video.active_page()), s.size());
    // Padded to the width of the field, so characters left over from a longer text would be
    // noticed.
    std::string shown = std::string(c.result) + std::string(12 - std::strlen(c.result), ' ');
    EXPECT_EQ(text(s, 20, 7, 12), shown);
    EXPECT_EQ(attribute(s, 20, 7), INVERSE);
    // Holds for the cases that end in insert mode too, because edit_line sets the normal shape
    // before it returns.
    EXPECT_EQ(video.cursor_shape().start, 5);
    EXPECT_EQ(video.cursor_shape().end, 6);
}

// In "insert" the cursor goes to place 1, and X and Y push BC to the right, giving AXYBC. Of 13
// typed X the last is dropped, as is an X inserted into a full line. Among the ignored keys 0x01
// lies below 0x20, while 0xE9 is beyond 0x7F and finds no refused function to tell.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditCase{"initial_keys", "PICTURE.GIF", {}, "PICTURE.GIF"},
        EditCase{"typed", "", {'a', 'B', '1'}, "aB1"},
        EditCase{"at_most_twelve", "", std::vector<uint16_t>(13, 'X'), "XXXXXXXXXXXX"},
        EditCase{"backspace_at_end", "ABC", {KEY_BACKSPACE}, "AB"},
        EditCase{"backspace_inside", "ABC", {KEY_LEFT, KEY_BACKSPACE}, "AC"},
        EditCase{"backspace_at_start", "ABC", {KEY_HOME, KEY_BACKSPACE}, "ABC"},
        EditCase{"delete_under_cursor", "ABC", {KEY_HOME, KEY_DEL}, "BC"},
        EditCase{"delete_at_end", "ABC", {KEY_DEL}, "ABC"},
        EditCase{"overwrite", "ABC", {KEY_HOME, 'X'}, "XBC"},
        EditCase{"insert", "ABC", {KEY_HOME, KEY_RIGHT, KEY_INS, 'X', 'Y'}, "AXYBC"},
        EditCase{"insert_when_full", "ABCDEFGHIJKL", {KEY_HOME, KEY_INS, 'X'}, "ABCDEFGHIJKL"},
        EditCase{"insert_toggled_off", "ABC", {KEY_HOME, KEY_INS, KEY_INS, 'X'}, "XBC"},
        EditCase{"end_appends", "ABC", {KEY_HOME, KEY_END, 'D'}, "ABCD"},
        EditCase{"right_stops_at_end", "AB", {KEY_RIGHT, 'C'}, "ABC"},
        EditCase{"esc_erases", "ABC", {KEY_LEFT, KEY_ESC, 'D'}, "D"},
        EditCase{"other_keys_ignored", "AB", {KEY_F1, 0x01, KEY_UP, 0xE9}, "AB"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.label; });

TEST_F(FileOpsTest, EditLineShowsInsertModeAsATallCursor) {
    keyboard_.keys = {KEY_INS, 'X', KEY_INS, KEY_ENTER};
    std::vector<CursorShape> shapes;
    // The hooks look at the cursor when the second and the fourth key are due, right after each
    // KEY_INS was handled. The second look comes before Enter, so it sees the shape that
    // toggle_insert set and not the one set on leaving.
    keyboard_.hooks[1] = [&shapes] { shapes.push_back(platform().video->cursor_shape()); };
    keyboard_.hooks[3] = [&shapes] { shapes.push_back(platform().video->cursor_shape()); };
    char result[13];
    edit_line(12, "", result);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].start, 3);
    EXPECT_EQ(shapes[0].end, 7);
    EXPECT_EQ(shapes[1].start, 5);
    EXPECT_EQ(shapes[1].end, 6);
}

TEST_F(FileOpsTest, EditLineWithoutMemoryReturnsAnEmptyResult) {
    // Uses up the far heap, so that the request for the work buffer fails.
    while (far_alloc(16) != nullptr) {
    }
    // Filled beforehand, so the empty string must come from edit_line itself.
    char result[13] = "old";
    EXPECT_EQ(edit_line(12, "ABC", result), -1);
    EXPECT_STREQ(result, "");
}

}  // namespace
}  // namespace pxr

// The file selector's listing, paging, tagging and hand-over of keys, on the headless console.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modules/module_image.h"
#include "platform/dos_names.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/unprivileged.h"
#include "pxr/selector/file_list.h"
#include "pxr/selector/selector_fixture.h"
#include "pxr/selector/walk_failures.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Column and row of list slot i.
int slot_column(int i) {
    // Slots fill downwards, 16 to a column, and columns stand 15 cells apart from cell 3: slot 17
    // is in the second column, at 1 * 15 + 3 = 18. The remainder by 80 makes list indices on later
    // pages land on the same cells.
    return ((i % 80) / 16) * 15 + 3;
}
int slot_row(int i) {
    // Rows run from 3 to 18; slot 17 gives 17 % 16 + 3 = 4.
    return (i % 80) % 16 + 3;
}

TEST_F(SelectorTest, ListsParentAndDirectoriesWithoutExtensionAmongSortedFiles) {
    tp_.write_host_file("PICS/B.GIF", "b");
    tp_.write_host_file("PICS/A.PCX", "a");
    tp_.write_host_file("PICS/C.TXT", "not an image");
    tp_.write_host_file("PICS/SUB/X.GIF", "in a sub-directory");
    tp_.write_host_file("PICS/NAME.DIR/Y.GIF", "directory with an extension");
    ASSERT_TRUE(platform().files->change_directory("PICS").ok);
    run({});
    const ScreenShot& s = final_shot();
    EXPECT_EQ(text(s, 4, 0, 17), "[ Page 1 of 1 ]  ");
    EXPECT_EQ(attribute(s, 4, 0), BRIGHT);
    EXPECT_EQ(text(s, 62, 0, 14), "[ ? for help ]");
    EXPECT_EQ(attribute(s, 62, 0), BRIGHT);
    // Directories and files are sorted together by name, so SUB comes after B.GIF although
    // directories are collected first. Each label is 13 cells wide, and its first cell is kept for
    // the tag mark.
    const char* expected[] = {" ..          ", " A.PCX       ", " B.GIF       ", " SUB         "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(s, slot_column(i), slot_row(i), 13), expected[i]) << i;
    }
    // The slot after the last record must be blank, which shows that nothing else was listed.
    EXPECT_EQ(text(s, slot_column(4), slot_row(4), 13), std::string(13, ' '));
    EXPECT_FALSE(shows(s, "NAME.DIR"));
    EXPECT_FALSE(shows(s, "C.TXT"));
    // Attributes are read at column 4, the first letter of the name, because column 3 belongs to
    // the tag mark.
    EXPECT_EQ(attribute(s, 4, 3), INVERSE) << "the highlight starts on the first record";
    EXPECT_EQ(attribute(s, 4, 4), NORMAL) << "a file";
    EXPECT_EQ(attribute(s, 4, 6), DIM) << "a directory";
}

TEST_F(SelectorTest, FileMatchingTwoPatternsIsListedTwice) {
    tp_.write_host_file("BIRD.GIF", "b");
    tp_.write_host_file("CAT.GIF", "c");
    // BIRD.GIF matches both patterns and is collected once for each; sorting then brings the two
    // equal names together, ahead of CAT.GIF.
    run({}, "*.GIF;B*.*");
    const ScreenShot& s = final_shot();
    EXPECT_EQ(text(s, 3, 3, 13), " BIRD.GIF    ");
    EXPECT_EQ(text(s, 3, 4, 13), " BIRD.GIF    ");
    EXPECT_EQ(text(s, 3, 5, 13), " CAT.GIF     ");
}

TEST_F(SelectorTest, RecordsStandInFiveColumnsOfSixteen) {
    write_files("", "F%03d.GIF", 80);
    run({});
    const ScreenShot& s = final_shot();
    // These are the edges of the columns: 0 and 15 end the first, 16 opens the second, 47 and 63
    // close the third and fourth, and 64 and 79 bound the fifth.
    for (int i : {0, 15, 16, 47, 63, 64, 79}) {
        // Thirteen cells and the terminating zero.
        char label[14];
        std::snprintf(label, sizeof label, " F%03d.GIF    ", i);
        EXPECT_EQ(text(s, slot_column(i), slot_row(i), 13), label) << i;
    }
    // Checks the helpers against plain numbers, since the loop above would not notice a slip
    // shared by the helpers and the screen: 79 / 16 = 4, and 4 * 15 + 3 = 63.
    EXPECT_EQ(slot_column(79), 63);
    EXPECT_EQ(slot_row(79), 18);
}

// One key script over a folder of numbered files, with the record and the page header expected at
// its end.
struct MoveCase {
    int files;
    std::vector<uint16_t> keys;
    const char* highlighted;
    const char* header;
};

class SelectorMoveTest : public SelectorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectorMoveTest, MovesTheHighlightWithinItsLimits) {
    const MoveCase& c = GetParam();
    write_files("", "F%03d.GIF", c.files);
    run(c.keys);
    EXPECT_EQ(highlighted(final_shot()), c.highlighted);
    EXPECT_EQ(text(final_shot(), 4, 0, 15), c.header);
}

// A page holds 80 records, so 81 files leave F080.GIF alone on page 2, where End, Down and Right
// have nowhere to go. Left and Right move by 16 records, and a move that would leave the list or
// the page is refused: with 30 files the second Right would need record 32 and stays on 16, and
// Left from record 3 stays on 3. Page keys put the highlight on the first record of the page they
// open.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectorMoveTest,
    ::testing::Values(
        MoveCase{80, {KEY_END}, "F079.GIF", "[ Page 1 of 1 ]"},
        MoveCase{80, {KEY_PGDN}, "F000.GIF", "[ Page 1 of 1 ]"},
        MoveCase{81, {KEY_END}, "F079.GIF", "[ Page 1 of 2 ]"},
        MoveCase{81, {KEY_PGDN}, "F080.GIF", "[ Page 2 of 2 ]"},
        MoveCase{81, {KEY_PGDN, KEY_END, KEY_DOWN, KEY_RIGHT}, "F080.GIF", "[ Page 2 of 2 ]"},
        MoveCase{81, {KEY_END, KEY_PGDN, KEY_PGUP}, "F000.GIF", "[ Page 1 of 2 ]"},
        MoveCase{81, {KEY_PGDN, KEY_PGDN, KEY_UP}, "F080.GIF", "[ Page 2 of 2 ]"},
        MoveCase{30, {KEY_END}, "F029.GIF", "[ Page 1 of 1 ]"},
        MoveCase{30, {KEY_END, KEY_DOWN, KEY_HOME, KEY_UP}, "F000.GIF", "[ Page 1 of 1 ]"},
        MoveCase{30, {KEY_RIGHT}, "F016.GIF", "[ Page 1 of 1 ]"},
        MoveCase{30, {KEY_RIGHT, KEY_RIGHT}, "F016.GIF", "[ Page 1 of 1 ]"},
        MoveCase{30, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT}, "F003.GIF", "[ Page 1 of 1 ]"},
        MoveCase{30, {KEY_RIGHT, KEY_LEFT, KEY_LEFT}, "F000.GIF", "[ Page 1 of 1 ]"},
        MoveCase{80,
                 {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
                 "F064.GIF",
                 "[ Page 1 of 1 ]"},
        MoveCase{161, {KEY_PGDN, KEY_PGDN, KEY_END, KEY_LEFT}, "F160.GIF", "[ Page 3 of 3 ]"}));

TEST_F(SelectorTest, ListsMoreRecordsThanOneSixtyFourKilobyteBlockHolds) {
    // At 43 bytes a record, 1600 records take 68800 bytes, more than the 65536 of one block. They
    // fill 1600 / 80 = 20 pages, so 19 page-downs reach the last.
    write_files("", "F%04d.GIF", 1600);
    std::vector<uint16_t> keys(19, KEY_PGDN);
    keys.push_back(KEY_END);
    run(keys);
    EXPECT_EQ(text(shot(0), 4, 0, 16), "[ Page 1 of 20 ]");
    EXPECT_EQ(text(final_shot(), 4, 0, 17), "[ Page 20 of 20 ]");
    EXPECT_EQ(highlighted(final_shot()), "F1599.GIF");
}

TEST_F(SelectorTest, TagsOnlyUntaggedFilesAndAlwaysMovesDown) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    tp_.write_host_file("SUB/X.GIF", "x");
    // T on A and B, T on the tagged B only moves, T on the directory neither tags nor moves.
    run({'t', 'T', KEY_UP, 'T', KEY_END, 'T', KEY_F1});
    // Shot n is the screen at the moment key n is read, counted from zero, so shot 6 shows the
    // state just before F1 is acted on.
    const ScreenShot& s = shot(6);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the A of the name would become part of the escape.
    EXPECT_EQ(text(s, 3, 3, 6),
              "\xF0"
              "A.GIF");
    EXPECT_EQ(text(s, 3, 4, 6),
              "\xF0"
              "B.GIF");
    EXPECT_EQ(text(s, 3, 5, 6), " C.GIF");
    EXPECT_EQ(text(s, 3, 6, 6), " SUB  ");
    EXPECT_EQ(highlighted(s), "SUB");
    // The highlight is on SUB, yet only the two tagged files are handed over: tags take precedence
    // over the highlighted record.
    ASSERT_EQ(key_calls().size(), 2u);
    EXPECT_EQ(key_calls()[0].name, "A.GIF");
    EXPECT_EQ(key_calls()[1].name, "B.GIF");
}

TEST_F(SelectorTest, UntagsOnlyTaggedFilesAndAlwaysMovesDown) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    // Tag all, then U on A and B; U on the untagged B only moves.
    run({'a', 'u', 'U', KEY_UP, 'u', KEY_F1});
    EXPECT_EQ(highlighted(shot(5)), "C.GIF");
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].name, "C.GIF");
    EXPECT_EQ(key_calls()[0].count, 1);
}

TEST_F(SelectorTest, SetAllTagsLeavesDirectoriesAndClearAllUntagsEverything) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("SUB/X.GIF", "x");
    run({'A', 'c', KEY_F5});
    EXPECT_EQ(text(shot(1), 3, 3, 6),
              "\xF0"
              "A.GIF");
    EXPECT_EQ(text(shot(1), 3, 4, 4), " SUB");
    EXPECT_EQ(text(shot(2), 3, 3, 6), " A.GIF");
    ASSERT_EQ(key_calls().size(), 1u);
    // A count of zero tells the action that no file is tagged and that it was given the
    // highlighted record.
    EXPECT_EQ(key_calls()[0].count, 0);
}

TEST_F(SelectorTest, HandsTaggedFilesOverInListOrderWhateverTheCursor) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    // C is tagged before A, and the highlight ends on C, so neither the order of tagging nor the
    // cursor can account for the order A, C that is expected.
    run({KEY_DOWN, KEY_DOWN, 'T', KEY_HOME, 'T', KEY_DOWN, KEY_F1});
    std::vector<ActionCall> got = key_calls();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "A.GIF");
    EXPECT_EQ(got[1].name, "C.GIF");
    for (const ActionCall& c : got) {
        EXPECT_EQ(c.key, KEY_F1);
        EXPECT_EQ(c.count, 2);
    }
    // The walk was announced with its files, in the same order, before the first of them.
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].names, (std::vector<std::string>{"A.GIF", "C.GIF"}));
    EXPECT_EQ(walks[0].key, KEY_F1);
    // calls_before is the number of calls made when the notice came, which is also the index of
    // the next call. Had the notice come after the first file, this would be C.GIF.
    EXPECT_EQ(calls.at(walks[0].calls_before).name, "A.GIF");
}

TEST_F(SelectorTest, WithoutTagsHandsOverTheHighlightedRecordOnce) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    run({KEY_DOWN, KEY_F1});
    std::vector<ActionCall> got = key_calls();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "B.GIF");
    // The count is the number of tagged files, not of files handed over, so it is 0 although one
    // record was.
    EXPECT_EQ(got[0].count, 0);
    EXPECT_TRUE(walks.empty()) << "no walk over tagged files";
}

TEST_F(SelectorTest, EveryRedrawCallsTheActionWithKeyZero) {
    tp_.write_host_file("A.GIF", "a");
    run({KEY_F5, KEY_F5});
    // The scan, the first page, and the redraw after each handed-over key.
    int frame_calls = 0;
    for (const ActionCall& c : calls) {
        frame_calls += c.key == 0 ? 1 : 0;
        if (c.key == 0) {
            EXPECT_EQ(c.name, "");
            EXPECT_EQ(c.count, 0);
        }
    }
    EXPECT_EQ(frame_calls, 4);
}

TEST_F(SelectorTest, StopEndsTheWalkOverTaggedFiles) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    tp_.write_host_file("C.GIF", "c");
    // The answers are used up one for each file handed over. The stop bit comes with the second,
    // so the third is left unused and C.GIF is not handed over.
    results = {ACTION_OK, ACTION_OK | ACTION_STOP, ACTION_OK};
    run({'A', KEY_F1});
    ASSERT_EQ(key_calls().size(), 2u);
    EXPECT_EQ(key_calls()[1].name, "B.GIF");
}

// A stop signal while the print job runs: the job stops as at Esc; the selector then ends the
// run with its run-start call and leaves without the exit question.
TEST_F(SelectorTest, AStopDuringARunEndsTheRunAndLeavesWithoutTheQuestion) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    // The hook runs as key 1, the F1, is read, so the stop is already pending when the walk
    // begins. The status is 128 plus the signal number, here 15 for SIGTERM.
    keyboard_.hooks[1] = [this] { tp_.system.stop_status = 128 + 15; };
    results = {ACTION_STOP | ACTION_ERROR};  // what the print job answers to the Esc
    run({'A', KEY_F1});
    ASSERT_EQ(key_calls().size(), 1u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().key, 0) << "the run was not ended";
    // Only the two scripted keys were taken; an exit question would have read another.
    EXPECT_EQ(keyboard_.next, 2u) << "the exit question was asked";
    EXPECT_EQ(keyboard_.reads_after_stop, 1);  // the "All done" box
}

// A stop while a new name is typed: the edit gives nothing, so nothing is renamed.
TEST_F(SelectorTest, AStopDuringARenameRenamesNothing) {
    tp_.write_host_file("A.GIF", "a");
    // The stop arrives with the read of B, the first letter of the new name, so the name is begun
    // but not completed.
    keyboard_.hooks[1] = [this] { tp_.system.stop_status = 128 + 1; };
    run({'R', 'B'});
    EXPECT_EQ(tp_.read_host_file("A.GIF"), "a");
    EXPECT_TRUE(tp_.read_host_file("B.GIF").empty());
    EXPECT_EQ(keyboard_.next, 2u);
}

// The answers given to the two tagged files, and whether the closing box must follow them.
struct ResultCase {
    std::vector<uint16_t> results;
    bool all_done_box;
};

class SelectorResultTest : public SelectorTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SelectorResultTest, AllDoneBoxAfterErrorOrDoneInAnyCall) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    results = {GetParam().results.begin(), GetParam().results.end()};
    // After F1 the next key either dismisses the box or goes to the action itself.
    run({'A', KEY_F1, 'x'});
    EXPECT_EQ(shows(shot(2), "All done. Hit any key"), GetParam().all_done_box);
    size_t x_calls = 0;
    for (const ActionCall& c : key_calls()) {
        x_calls += c.key == 'x' ? 1 : 0;
    }
    // If the box is up, it takes the x and the action sees none. If not, the x is an ordinary key
    // and goes to both files, whose tags outlast the F1 walk: 2 calls.
    EXPECT_EQ(x_calls, GetParam().all_done_box ? 0u : 2u);
}

// The error comes last in one case and the done flag first in the other, so looking at only one
// end of the walk would fail one of them.
INSTANTIATE_TEST_SUITE_P(Results, SelectorResultTest,
                         ::testing::Values(ResultCase{{ACTION_OK, ACTION_OK}, false},
                                           ResultCase{{ACTION_OK, ACTION_ERROR}, true},
                                           ResultCase{{ACTION_DONE, ACTION_OK}, true}));

// An action that fails every file it is handed, with a message.
uint16_t failing_action(const FileEntry& entry, uint16_t key, uint16_t /*count*/) {
    // Key zero is the frame call with its blank entry. It must return before the failure is
    // reported, or each redraw would add a failure to those the box counts.
    if (key == 0) {
        return ACTION_DONE;
    }
    show_file_failure(22, entry.file_name);
    return ACTION_ERROR;
}

TEST_F(SelectorTest, TheEndOfAWalkListsTheFailuresThatFitAndCountsTheRest) {
    write_files("", "F%02d.GIF", 30);
    // The selector is called directly because the action here is not the recording one, so the
    // script must itself close the box with the space and answer the exit question.
    keyboard_.keys = {'A', KEY_F1, ' ', KEY_ESC, 'Y'};
    run_file_selector("*.GIF", failing_action, nullptr);
    const ScreenShot& box = shot(2);
    EXPECT_TRUE(shows(box, "All done. Hit any key"));
    EXPECT_TRUE(shows(box, "30 files were not printed:"));
    EXPECT_TRUE(shows(box, "File error while reading F00.GIF"));
    EXPECT_TRUE(shows(box, "File error while reading F14.GIF"));
    // The box has room for 15 messages, F00 to F14; the other 30 - 15 are only counted.
    EXPECT_FALSE(shows(box, "File error while reading F15.GIF"));
    EXPECT_TRUE(shows(box, "and 15 more."));
    EXPECT_FALSE(shows(shot(3), "not printed")) << "the box is gone after its key";
}

// The answers given to the two tagged files, and whether the folder must be read again after them.
struct RescanCase {
    std::vector<uint16_t> results;
    bool rescanned;
};

class SelectorRescanTest : public SelectorTest, public ::testing::WithParamInterface<RescanCase> {};

TEST_P(SelectorRescanTest, OnlyTheLastCallAsksForANewScan) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    results = {GetParam().results.begin(), GetParam().results.end()};
    // The file appears as F1 is read, when the list has already been built, so it can be on the
    // final screen only if the folder was scanned again.
    keyboard_.hooks[1] = [this] { tp_.write_host_file("NEW.GIF", "n"); };
    run({'A', KEY_F1});
    EXPECT_EQ(shows(final_shot(), "NEW.GIF"), GetParam().rescanned);
}

// Unlike the error and done flags, a request for a new scan counts only in the last answer: the
// third case asks for it in the first and must not get it.
INSTANTIATE_TEST_SUITE_P(Results, SelectorRescanTest,
                         ::testing::Values(RescanCase{{ACTION_OK, ACTION_OK}, false},
                                           RescanCase{{ACTION_OK, ACTION_RESCAN}, true},
                                           RescanCase{{ACTION_RESCAN, ACTION_OK}, false}));

TEST_F(SelectorTest, HelpBoxShowsMemoryPrinterAndStoreAndEatsAWholeExtendedKey) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.GIF", "b");
    uint32_t free_then = 0;
    // Measured as key 2 is read, while the box is on the screen, so the figure is the one the box
    // should be showing.
    keyboard_.hooks[2] = [&free_then] { free_then = far_free_bytes(); };
    // Del's scan code is an 'S'; were it left behind, the shell would start.
    run({KEY_DOWN, '?', KEY_DEL, KEY_F5});
    const ScreenShot& s = shot(2);
    // The top left corner of the box frame in the DOS character set.
    EXPECT_EQ(text(s, 26, 2, 1), "\xDA");
    // The find must give 0: the number has to start exactly at column 28, not merely occur in the
    // row.
    EXPECT_EQ(text(s, 28, 18, 30).find(std::to_string(free_then) + " bytes free"), 0u);
    EXPECT_EQ(attribute(s, 28, 18), INVERSE);
    EXPECT_EQ(text(s, 28, 19, 16), "LaserJet printer");
    EXPECT_EQ(text(s, 28, 20, 15), "Expanded memory");
    EXPECT_TRUE(shows(s, "S to start a shell"));
    EXPECT_TRUE(tp_.system.programs_run.empty());
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].key, KEY_F5);
    // The highlight is still on the second record, where Down put it before the box was opened.
    EXPECT_EQ(key_calls()[0].name, "B.GIF");
    EXPECT_FALSE(shows(shot(3), "bytes free")) << "the page is drawn again";
}

TEST_F(SelectorTest, HelpBoxNamesPostScriptForOtherPrinters) {
    tp_.write_host_file("A.GIF", "a");
    config().printer_type = PRINTER_POSTSCRIPT;
    run({'?', KEY_F10});
    EXPECT_EQ(text(shot(1), 28, 19, 18), "PostScript printer");
}

TEST_F(SelectorTest, ExitQuestionReturnsToTheListUnlessAnsweredY) {
    tp_.write_host_file("A.GIF", "a");
    run({KEY_ESC, 'n', KEY_F5, KEY_ESC, 'y'});
    EXPECT_TRUE(shows(shot(1), "Hit Y to exit, any"));
    EXPECT_FALSE(shows(shot(2), "Hit Y to exit, any"));
    // The n that refuses to leave is used up by the question; only F5 reaches the action.
    EXPECT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(keyboard_.next, 5u) << "lower-case y leaves";
}

// Enter on a folder the user may not read: refused on the status row, the list stays. Run as
// a user without privileges, since the superuser reads every folder.
TEST_F(SelectorTest, EnterOnAFolderThatCannotBeReadStaysWhereItIs) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("PRIVATE/SECRET.GIF", "s");
    // The test user must be able to pass through the root folder, or the refusal would not be
    // about PRIVATE alone.
    fs::permissions(tp_.root(), fs::perms(0755));
    fs::permissions(tp_.host_path("PRIVATE"), fs::perms::none);
    int result = run_as_test_user([this] {
        run({KEY_DOWN, KEY_ENTER, KEY_F5});
        // The root directory is reported as an empty string, so a text that is not empty keeps a
        // failed query from passing as the root. Drive 2 is C.
        std::string directory = "unset";
        platform().files->current_directory(2, &directory);
        bool refused = shows(shot(2), "Can't read directory PRIVATE (Permission denied)");
        bool listed = shows(final_shot(), "A.GIF") && shows(final_shot(), "PRIVATE");
        // The three checks are folded into one number, one bit each, so a single result tells
        // which failed: 5 means no message and a changed directory.
        return (refused ? 0 : 1) | (listed ? 0 : 2) | (directory.empty() ? 0 : 4);
    });
    // A folder without permissions cannot be emptied by an ordinary owner, so they are given back
    // before the result is judged.
    fs::permissions(tp_.host_path("PRIVATE"), fs::perms(0755));
    EXPECT_EQ(result, 0) << "1: no message, 2: the list changed, 4: the directory changed";
}

// Enter on a listed folder that another folder has replaced since: refused with the reason,
// and the list is read again, after which Enter reaches the folder now there.
TEST_F(SelectorTest, EnterOnAFolderReplacedSinceItWasListedSaysSoAndReadsTheListAgain) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("SUB/OLD.GIF", "o");
    // Runs as the first Enter is read. The listed folder lives on as SUB.OLD, which the directory
    // pattern passes over, while the name SUB now leads to another folder.
    keyboard_.hooks[1] = [this] {
        fs::rename(tp_.host_path("SUB"), tp_.host_path("SUB.OLD"));
        tp_.write_host_file("SUB/NEW.GIF", "n");
    };
    // The space answers the message. The new scan puts the highlight back on the first record, so
    // Down is needed again before the second Enter.
    run({KEY_DOWN, KEY_ENTER, ' ', KEY_DOWN, KEY_ENTER, KEY_F5});
    EXPECT_TRUE(shows(shot(2), "Can't read directory SUB"));
    EXPECT_TRUE(shows(shot(2), "(no longer the file listed)"));
    EXPECT_TRUE(shows(final_shot(), "NEW.GIF"));
    EXPECT_FALSE(shows(final_shot(), "OLD.GIF"));
}

TEST_F(SelectorTest, EnterChangesIntoADirectoryAndBack) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("SUB/INSIDE.GIF", "i");
    // The second Enter falls on a file, so shot 4 must still show the inner folder; Home then goes
    // to the parent entry and the third Enter returns.
    run({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_HOME, KEY_ENTER, KEY_F5});
    EXPECT_EQ(text(shot(2), 3, 3, 13), " ..          ");
    EXPECT_EQ(text(shot(2), 3, 4, 13), " INSIDE.GIF  ");
    EXPECT_EQ(highlighted(shot(2)), "..");
    EXPECT_EQ(highlighted(shot(4)), "INSIDE.GIF") << "Enter on a file does nothing";
    EXPECT_TRUE(shows(shot(6), "A.GIF"));
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].name, "A.GIF");
}

// A listing reads its folder once, however many patterns the list has: going into a
// sub-directory and back up makes three listings, and three readings.
TEST_F(SelectorTest, EachListingReadsItsFolderOnce) {
    tp_.write_host_file("A.GIF", "a");
    tp_.write_host_file("B.PCX", "b");
    tp_.write_host_file("SUB/INSIDE.TIF", "i");
    // The wrapper passes calls on to the real file layer and counts them by kind.
    FaultyFiles counting(*tp_.files);
    Platform p = platform();
    p.files = &counting;
    set_platform(p);
    run({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_HOME, KEY_ENTER, KEY_F5},
        "*.GIF;*.PCX;*.BMP;*.TIF;*.PNG;*.JPG");
    // The platform holds only a pointer to the local wrapper, so the real layer is put back before
    // the wrapper goes out of scope.
    p.files = tp_.files.get();
    set_platform(p);
    EXPECT_EQ(highlighted(shot(2)), "SUB");
    EXPECT_TRUE(shows(shot(3), "INSIDE.TIF"));
    EXPECT_TRUE(shows(shot(5), "B.PCX"));
    // A search for each of the six patterns and one for directories would have made 7 * 3 = 21.
    EXPECT_EQ(counting.calls(FileOperation::search), 3u);
}

TEST_F(SelectorTest, KeyFilterTranslatesKeysBeforeTheyAreActedOn) {
    tp_.write_host_file("A.GIF", "a");
    std::vector<uint8_t> image = build_module_image("CFLT", 1);
    // A loaded module's block also holds the room of its 8-byte resource magic.
    uint8_t* block = far_alloc(static_cast<uint32_t>(image.size()) + 8);
    std::memcpy(block, image.data(), image.size());
    relocate_module(block);
    key_filter = block;
    // The action sees F1 and not the 0x10 that was typed, which shows that the filter runs before
    // the key is handed over.
    run({0x10});  // Ctrl-P
    ASSERT_EQ(key_calls().size(), 1u);
    EXPECT_EQ(key_calls()[0].key, KEY_F1);
}

TEST_F(SelectorTest, NoFilesDialogueEndsTheProgramOnEsc) {
    // The root folder has no parent entry, so with no files the count is zero and the dialogue
    // comes at once.
    run({KEY_ESC});
    EXPECT_TRUE(shows(shot(0), "There are no files on"));
    EXPECT_EQ(keyboard_.next, 1u) << "no exit question";
}

TEST_F(SelectorTest, NoFilesDialogueRefusesOfflineDrivesAndLogsInAReadableOne) {
    // A directory with an extension is not listed, so C: still shows no files.
    map_drive('D', tp_.host_path("other.dir"));
    tp_.write_host_file("other.dir/ON_D.GIF", "d");
    // The b names an offline drive, the x only dismisses that message and is not taken as a drive
    // letter, the 5 is ignored as no letter, and the d is folded to D and logs in.
    run({'b', 'x', '5', 'd'});
    EXPECT_TRUE(shows(shot(1), "That drive is off line or"));
    EXPECT_TRUE(shows(shot(2), "There are no files on"));
    EXPECT_TRUE(shows(shot(3), "There are no files on"));
    EXPECT_EQ(highlighted(final_shot()), "ON_D.GIF");
    EXPECT_EQ(platform().files->current_drive(), 3);
}

TEST_F(SelectorTest, PageBufferThatCannotBeAllocatedEndsTheProgram) {
    // Leaves 4000 bytes, too few for the page buffer, which is the first thing the selector
    // allocates.
    uint8_t* hog = far_alloc(far_free_bytes() - 4000);
    ASSERT_NE(hog, nullptr);
    try {
        run({});
        // Reached only if the run comes to a normal end; the expected way out is the exception.
        FAIL() << "the selector returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
}

TEST_F(SelectorTest, ListThatCannotBeAllocatedEndsTheProgram) {
    write_files("", "F%03d.GIF", 100);
    // Leaves 4002 bytes for the page buffer and 4300 for 100 records of 43 bytes. The list also
    // needs its spare record, 101 * 43 = 4343, so the buffer succeeds and the list does not.
    uint8_t* hog = far_alloc(far_free_bytes() - 4002 - 100 * 43);
    ASSERT_NE(hog, nullptr);
    try {
        run({});
        FAIL() << "the selector returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
}

// A folder of `count` pictures more than the real one holds, named F0000000.GIF and on and
// found from the highest name down after the real folder's entries, in every search whose
// pattern takes such a name; everything else goes to the real file layer.
class ManyPictures : public FaultyFiles {
  public:
    // The wrapped layer is held by reference and must outlive this object.
    ManyPictures(DosFiles& inner, uint32_t count) : FaultyFiles(inner), count_(count) {}
    bool find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                    uint32_t* search_id) override {
        // Tries one sample name, so a search for directories only, such as "*.", gets no pictures.
        // The position is kept in the object, so a new search starts the pictures over and two
        // cannot run side by side.
        pictures_wanted_ = dos_wildcard_match(pattern, "F0000000.GIF");
        next_ = 0;
        *search_id = SEARCH_ID;
        // The real search keeps its own number in folder_search_, while the caller gets the fixed
        // one; the later calls translate between the two.
        in_folder_ = FaultyFiles::find_first(pattern, attributes, out, &folder_search_);
        return in_folder_ || next_picture(out);
    }
    bool find_next(uint32_t search_id, DosFindResult* out) override {
        // A number that was not given out here belongs to the real layer.
        if (search_id != SEARCH_ID) {
            return FaultyFiles::find_next(search_id, out);
        }
        if (in_folder_ && FaultyFiles::find_next(folder_search_, out)) {
            return true;
        }
        // The real search is exhausted and must not be asked again; from here on only pictures
        // follow.
        in_folder_ = false;
        return next_picture(out);
    }
    void find_close(uint32_t search_id) override {
        FaultyFiles::find_close(search_id == SEARCH_ID ? folder_search_ : search_id);
    }

  private:
    bool next_picture(DosFindResult* out) {
        if (!pictures_wanted_ || next_ >= count_) {
            return false;
        }
        *out = DosFindResult{};
        // Counts down: with 20000 pictures the first is F0019999.GIF and the last F0000000.GIF.
        // The list therefore has to be sorted, and a list cut short loses the lowest numbers.
        std::snprintf(out->file_name, sizeof out->file_name, "F%07u.GIF", count_ - 1 - next_++);
        return true;
    }

    static constexpr uint32_t SEARCH_ID = 0xFEEDF00D;
    uint32_t count_;
    uint32_t next_ = 0;
    bool pictures_wanted_ = false;
    // True while the real folder still has entries to give.
    bool in_folder_ = false;
    uint32_t folder_search_ = 0;
};

class HugeFolderTest : public SelectorTest {
  protected:
    void use_pictures(uint32_t count) {
        // Wraps the fixture's layer, so files written to the host folder are found as well, ahead
        // of the pictures.
        pictures_ = std::make_unique<ManyPictures>(*tp_.files, count);
        Platform p = platform();
        p.files = pictures_.get();
        set_platform(p);
    }
    // Owns the wrapper for the length of the test, since the platform keeps a bare pointer. As a
    // member of the derived class it is destroyed before the real layer it refers to.
    std::unique_ptr<ManyPictures> pictures_;
};

// A list longer than the far heap's one block lives outside conventional memory: the whole
// folder is listed and paged, and the memory the rest of the program measures is untouched.
TEST_F(HugeFolderTest, FolderBeyondTheFarHeapBlockIsListedWhole) {
    use_pictures(20000);
    uint32_t free_before = far_free_bytes();
    uint32_t free_then = 0;
    keyboard_.hooks[0] = [&free_then] { free_then = far_free_bytes(); };
    // 20000 / 80 = 250 pages, so 249 page-downs reach the last; End is then key 249, and shot 250
    // shows what it did.
    std::vector<uint16_t> keys(249, KEY_PGDN);
    keys.push_back(KEY_END);
    keys.push_back('A');
    keys.push_back(KEY_F5);
    run(keys);
    EXPECT_EQ(text(shot(0), 4, 0, 17), "[ Page 1 of 250 ]");
    EXPECT_EQ(highlighted(shot(0)), "F0000000.GIF");
    EXPECT_FALSE(shows(shot(0), "Too many entries"));
    EXPECT_EQ(text(shot(249), 4, 0, 19), "[ Page 250 of 250 ]");
    EXPECT_EQ(highlighted(shot(250)), "F0019999.GIF");
    // The records alone take 20000 * 43 = 860000 bytes, so a drop this small means they were taken
    // from elsewhere.
    EXPECT_LT(free_before - free_then, 8192u) << "only the page buffer";
    std::vector<ActionCall> f4 = key_calls();
    ASSERT_EQ(f4.size(), 20000u);
    EXPECT_EQ(f4[0].name, "F0000000.GIF");
    EXPECT_EQ(f4[0].count, 20000);
    EXPECT_EQ(f4[19999].name, "F0019999.GIF");
}

// More entries than the list holds: the ones found first are listed (directories first), the
// user is told how many of how many, and the selector goes on.
TEST_F(HugeFolderTest, FolderBeyondTheListShowsWhatFitsAndSaysSo) {
    tp_.write_host_file("SUB/KEEP", "");
    use_pictures(70000);
    // The Enter only dismisses the notice; the list appears in shot 1.
    run({KEY_ENTER, KEY_PGDN, KEY_F5});
    EXPECT_TRUE(shows(shot(0), "Too many entries to list:"));
    EXPECT_TRUE(shows(shot(0), "65535 of 70001 are shown."));
    EXPECT_EQ(text(shot(1), 4, 0, 17), "[ Page 1 of 820 ]");
    // SUB takes one of the 65535 places and leaves 65534 for pictures, found from F0069999 down,
    // so the lowest one kept is 70000 - 65534 = 4466. SUB sorts after all of them.
    EXPECT_EQ(highlighted(shot(1)), "F0004466.GIF");
    EXPECT_EQ(text(shot(2), 4, 0, 17), "[ Page 2 of 820 ]");
    ASSERT_EQ(key_calls().size(), 1u);
    // The second page starts 80 records on: 4466 + 80 = 4546.
    EXPECT_EQ(key_calls()[0].name, "F0004546.GIF");
}

TEST(FileList, FarHeapBlockOrHostHeap) {
    TestPlatform tp;
    struct Case {
        uint32_t wanted;
        uint32_t capacity;
        bool on_host;
    };
    // The spare record decides the limit: 1523 + 1 records of 43 bytes take 65532 bytes and fit
    // one block, 1524 + 1 take 65575 and do not. Beyond MAX_LISTED_ENTRIES the request still
    // succeeds, with the capacity cut to that maximum.
    const Case cases[] = {{1, 1, false},
                          {1523, 1523, false},
                          {1524, 1524, true},
                          {MAX_LISTED_ENTRIES, MAX_LISTED_ENTRIES, true},
                          {MAX_LISTED_ENTRIES + 1, MAX_LISTED_ENTRIES, true}};
    for (const Case& c : cases) {
        uint32_t free_before = far_free_bytes();
        FileList list;
        ASSERT_TRUE(allocate_file_list(c.wanted, &list)) << c.wanted;
        EXPECT_EQ(list.capacity, c.capacity) << c.wanted;
        EXPECT_EQ(list.on_host, c.on_host) << c.wanted;
        // The far heap must shrink exactly when the list is not on the host heap.
        EXPECT_EQ(far_free_bytes() < free_before, !c.on_host) << c.wanted;
        list.records[list.capacity] = FileEntry{};  // the spare record is there
        free_file_list(&list);
        // Holds for both kinds of list: what came from the far heap is given back in full, and a
        // list on the host heap leaves it as it was.
        EXPECT_EQ(far_free_bytes(), free_before);
    }
}

}  // namespace
}  // namespace pxr

/*
 * Runs the whole installer against a fake PXR on a temporary drive. A test writes the program
 * file, queues the keys of a session, calls run() and then compares the exit status, the text on
 * standard output and the bytes of the file. Failures are brought about by a file layer that wraps
 * the platform's own, or by real permissions on the host. Queued keys and captured output outlast
 * a run, so tests that loop over cases clear them between runs.
 */
#include "instl/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "instl/block_fields.h"
#include "instl/installer_fixture.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/unprivileged.h"

namespace pxr::instl {
namespace {

namespace fs = std::filesystem;

// The hidden copies of the program a save may have left in a folder.
int copies_left_in(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        count += entry.path().filename().string().rfind(".PXR.", 0) == 0 ? 1 : 0;
    }
    return count;
}

// A read-only PXR: opening it for writing is refused, as the host refuses it to anyone but
// the superuser the tests may run as.
class ReadOnlyProgramFiles : public FaultyFiles {
  public:
    using FaultyFiles::FaultyFiles;
    bool read_only_program = false;
    std::string read_only_path = "PXR";
    // Refuses each mode but OPEN_READ, and only for the exact string in read_only_path, so that
    // path must be spelled as the installer passes it. Everything else goes on to FaultyFiles,
    // whose injected failures still work.
    uint16_t open_file(const char* path, uint8_t mode) override {
        if (read_only_program && mode != OPEN_READ && std::string(path) == read_only_path) {
            return 0;
        }
        return FaultyFiles::open_file(path, mode);
    }
};

class InstallerDriverTest : public InstallerTest {
  protected:
    // The mode is set explicitly so that a test can tell whether a save has kept it.
    void write_program(const std::string& bytes) {
        tp.write_host_file("PXR", bytes);
        fs::permissions(tp.host_path("PXR"), fs::perms(0755));
    }
    std::string program() const { return tp.read_host_file("PXR"); }
    int run() { return installer_main(0, nullptr); }
    const std::string& output() const { return tp.system.stdout_text; }

    // Installs a new wrapper around the test platform's own files at each call, so wrappers do not
    // stack and injected failures start afresh. The pointer returned is good until the next call,
    // which destroys the object.
    ReadOnlyProgramFiles* faulty_files() {
        faulty_ = std::make_unique<ReadOnlyProgramFiles>(*tp.files);
        Platform p = platform();
        p.files = faulty_.get();
        set_platform(p);
        return faulty_.get();
    }

  private:
    // Owns the wrapper, since the platform is given only a raw pointer to it.
    std::unique_ptr<ReadOnlyProgramFiles> faulty_;
};

TEST_F(InstallerDriverTest, BlocksThatAreRefusedLeaveTheFileUntouched) {
    struct Case {
        const char* what;
        size_t offset;
        char byte;
        const char* message;
    };
    // The version is stored low byte first, as 0x00, 0x03 for 3.0. A first byte of 0x01 therefore
    // makes 3.1, and a second byte of 0x04 makes 4.0.
    const Case cases[] = {
        {"third magic byte", 2, 'Q', "Error locating PXR configuration block.\r\n"},
        {"version 3.1", OFFSET_VERSION, 0x01, "Wrong installer version.\r\n"},
        {"version 4.0", OFFSET_VERSION + 1, 0x04, "Wrong installer version.\r\n"},
        {"revision b", OFFSET_REVISION, 'b', "Wrong installer version.\r\n"},
    };
    for (const Case& c : cases) {
        std::string block = default_block_bytes();
        block[c.offset] = c.byte;
        std::string bytes = program_with(block);
        write_program(bytes);
        // The captured output grows from run to run, so it is emptied before each case.
        tp.system.stdout_text.clear();
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
        EXPECT_EQ(program(), bytes) << c.what;
        // No keys were queued, so a single read by the page list would have counted as an overrun.
        EXPECT_EQ(keys.overruns(), 0) << c.what << ": no page list";
    }
}

TEST_F(InstallerDriverTest, FileEndingBeforeTheBlockIsNotAProgramWithABlock) {
    // Only the first two magic bytes, 'P' and 'X', are left in the file.
    std::string bytes = program_with(default_block_bytes()).substr(0, CONFIG_FILE_OFFSET + 2);
    write_program(bytes);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "Error locating PXR configuration block.\r\n");
    EXPECT_EQ(program(), bytes);
}

TEST_F(InstallerDriverTest, MissingOrReadOnlyProgramIsNotFound) {
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "Can't find PXR.\r\n");

    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    // The file now exists but cannot be opened for writing, and the message is the same as for a
    // missing one.
    faulty_files()->read_only_program = true;
    tp.system.stdout_text.clear();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "Can't find PXR.\r\n");
    EXPECT_EQ(program(), bytes);
}

TEST_F(InstallerDriverTest, FourthMagicByteIsNotChecked) {
    std::string block = default_block_bytes();
    block[3] = '!';
    write_program(program_with(block));
    // Reaching the page list is the proof that the block was accepted: a refused block would give
    // status 1 and never read F9.
    key(KEY_F9);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "Aborted\r\n");
}

TEST_F(InstallerDriverTest, AbortLeavesTheFileByteForByte) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    // The Enter changes the value in the installer's buffer only; F9 must drop it without a write.
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer port LPT2, then abandoned
    key(KEY_F9);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "Aborted\r\n");
    EXPECT_EQ(program(), bytes);
    EXPECT_EQ(copies_left_in(tp.root()), 0);
    // The list ended on the scripted F9 and did not need the keyboard's endless tail.
    EXPECT_EQ(keys.overruns(), 0);
}

TEST_F(InstallerDriverTest, SaveReplacesOnlyTheBlockAndKeepsTheFileExecutable) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    // The list starts on page 0, the colours, so two steps down lead past the printer port to the
    // printer type.
    key(KEY_DOWN);
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer type: PostScript -> LaserJet
    key(KEY_F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "PXR updated.\r\n");
    // Comparing the whole file also proves that the filler before the block and the tail after it
    // survived. Only the printer type word differs, going from 8 to 3.
    std::string expected = bytes;
    set_block_word(expected, CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE, 3);
    EXPECT_EQ(program(), expected);
    EXPECT_EQ(fs::status(tp.host_path("PXR")).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(copies_left_in(tp.root()), 0);
    EXPECT_EQ(tp.display.active(), false) << "the terminal is handed back for the message";
}

TEST_F(InstallerDriverTest, SaveOfAFileEndingInsideTheBlockWritesTheWholeBlock) {
    std::string block = default_block_bytes();
    // 40 bytes of the block remain. That covers the 33 bytes the defaults fill in, so the magic,
    // version and revision are still there and the block passes the check.
    std::string bytes = program_with(block).substr(0, CONFIG_FILE_OFFSET + 40);
    write_program(bytes);
    key(KEY_F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "PXR updated.\r\n");
    // The other 74 of the 114 bytes are written as zeros, so the saved file ends exactly where the
    // block does.
    std::string expected =
        bytes.substr(0, CONFIG_FILE_OFFSET + 40) + std::string(CONFIG_BLOCK_SIZE - 40, '\0');
    EXPECT_EQ(program(), expected);
}

TEST_F(InstallerDriverTest, FailedSaveKeepsTheOldProgram) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*inject)(FaultyFiles&);
    };
    // The failures follow the course of a save: creating the copy, writing the part before the
    // block, writing the block itself (50 of its 114 bytes fit) and putting the copy in place.
    // Each must leave the old program and no hidden copy.
    const Case cases[] = {
        {"copy cannot be created", [](FaultyFiles& f) { f.fail_call(FileOperation::create, 1); }},
        {"disk full half-way",
         [](FaultyFiles& f) { f.fill_disk_after(CONFIG_FILE_OFFSET / 2 + 9); }},
        {"disk full in the block",
         [](FaultyFiles& f) { f.fill_disk_after(CONFIG_FILE_OFFSET + 50); }},
        {"copy cannot replace it", [](FaultyFiles& f) { f.fail_call(FileOperation::replace, 1); }},
    };
    std::string bytes = program_with(default_block_bytes());
    for (const Case& c : cases) {
        write_program(bytes);
        // A new wrapper for each case restarts the counting, so "call 1" means the first such call
        // of this run.
        c.inject(*faulty_files());
        tp.system.stdout_text.clear();
        // Up wraps around from page 0 to page 12, the path, and the second one reaches page 11.
        key(KEY_UP);
        key(KEY_UP);
        key(KEY_ENTER);  // floppy beep off
        key(KEY_F10);
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_EQ(output(), "Update error - PXR unchanged.\r\n") << c.what;
        EXPECT_EQ(program(), bytes) << c.what;
        EXPECT_EQ(copies_left_in(tp.root()), 0) << c.what;
    }
}

// PXR as a symbolic link to the real program: the program is updated through the link, which
// stays a link, and keeps its mode (and, where the test may give files away, its owner).
TEST_F(InstallerDriverTest, SaveThroughASymbolicLinkUpdatesItsTarget) {
    std::string bytes = program_with(default_block_bytes());
    tp.write_host_file("real/PXR", bytes);
    // Unlike the 0755 used elsewhere in these tests, so a save that applied a usual mode would be
    // noticed.
    fs::permissions(tp.host_path("real/PXR"), fs::perms(0750));
    // Giving a file to another owner takes superuser rights, so the ownership is set and checked
    // only when the test has them.
    bool give_away = geteuid() == 0;
    if (give_away) {
        ASSERT_EQ(chown(tp.host_path("real/PXR").c_str(), 1234, 5678), 0);
    }
    // The target is relative and is resolved from the folder that holds the link, not from the
    // current folder.
    fs::create_symlink("real/PXR", tp.host_path("PXR"));
    key(KEY_DOWN);
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer type: PostScript -> LaserJet
    key(KEY_F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "PXR updated.\r\n");
    EXPECT_TRUE(fs::is_symlink(tp.host_path("PXR")));
    std::string expected = bytes;
    set_block_word(expected, CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE, 3);
    EXPECT_EQ(tp.read_host_file("real/PXR"), expected);
    struct stat info {};
    ASSERT_EQ(stat(tp.host_path("real/PXR").c_str(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so a change in those
    // would show too.
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    if (give_away) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 5678u);
    }
    // A copy could be left beside the link or beside its target, so both folders are counted.
    EXPECT_EQ(copies_left_in(tp.root()) + copies_left_in(tp.host_path("real")), 0);
}

// A writable PXR in a folder the user may not write: the block is written in place and the
// program says it was updated.
TEST_F(InstallerDriverTest, SaveInAFolderThatTakesNoCopyWritesTheProgramInPlace) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    // The file has to belong to the test user, who can then write it although the folder takes no
    // new files. The superuser would not be stopped by the folder's mode, hence the run under
    // another user.
    ASSERT_TRUE(give_to_test_user(tp.host_path("PXR").c_str()));
    fs::permissions(tp.root(), fs::perms(0555));
    key(KEY_DOWN);
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer type: PostScript -> LaserJet
    key(KEY_F10);
    int result = run_as_test_user([&] {
        int status = run();
        // Folds status and message into one number: 0 when both are right, 10 for a wrong message
        // with status 0, and 11 when the run returned 1.
        return status == 0 && output() == "PXR updated.\r\n" ? 0 : 10 + status;
    });
    // Makes the folder writable again once the run is over.
    fs::permissions(tp.root(), fs::perms(0755));
    EXPECT_EQ(result, 0);
    std::string expected = bytes;
    set_block_word(expected, CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE, 3);
    EXPECT_EQ(program(), expected);
    EXPECT_EQ(fs::status(tp.host_path("PXR")).permissions() & fs::perms::all, fs::perms(0755));
}

// PATH holds host folders; on the test platform drive C: stands for the host's root, so
// "/BIN" is the folder BIN of the temporary drive.
TEST_F(InstallerDriverTest, ProgramIsLookedForInTheCurrentFolderThenOnThePath) {
    struct Case {
        const char* what;
        bool in_current_folder;
        const char* path;
        const char* edited;  // host file under the drive, or "" for none
        const char* message;
    };
    // The second case has PXR in both TOOLS and BIN, so the order in PATH decides; it also holds a
    // missing folder, an empty entry and a trailing slash that must not be doubled in the message.
    // In the "nowhere" case both programs still exist but their folders are not on the PATH.
    const Case cases[] = {
        {"current folder first", true, "/BIN:/TOOLS", "PXR", "PXR updated.\r\n"},
        {"first PATH folder that has one", false, "/NONE::/TOOLS/:/BIN", "TOOLS/PXR",
         "/TOOLS/PXR updated.\r\n"},
        {"relative PATH folder", false, "BIN", "BIN/PXR", "BIN/PXR updated.\r\n"},
        {"nowhere", false, "/NONE:/EMPTY", "", "Can't find PXR.\r\n"},
        {"no PATH at all", false, nullptr, "", "Can't find PXR.\r\n"},
    };
    std::string bytes = program_with(default_block_bytes());
    auto printer_type = [&](const char* file) {
        return block_word(tp.read_host_file(file), CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE);
    };
    for (const Case& c : cases) {
        fs::create_directories(tp.host_path("EMPTY"));
        // Puts all three places back to the defaults, because the case before may have edited one.
        // BIN and TOOLS get a program each time, the current folder only when the case asks for
        // it.
        for (const char* file : {"PXR", "BIN/PXR", "TOOLS/PXR"}) {
            fs::remove(tp.host_path(file));
            if (std::string(file) != "PXR" || c.in_current_folder) {
                fs::create_directories(fs::path(tp.host_path(file)).parent_path());
                tp.write_host_file(file, bytes);
            }
        }
        // Erased first, so that a null path means an unset variable and not one left by the case
        // before.
        tp.system.env.erase("PATH");
        if (c.path != nullptr) {
            tp.system.env["PATH"] = c.path;
        }
        tp.system.stdout_text.clear();
        key(KEY_DOWN);
        key(KEY_DOWN);
        key(KEY_ENTER);  // printer type: PostScript -> LaserJet
        key(KEY_F10);
        bool found = std::string(c.edited) != "";
        EXPECT_EQ(run(), found ? 0 : 1) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
        for (const char* file : {"PXR", "BIN/PXR", "TOOLS/PXR"}) {
            if (fs::exists(tp.host_path(file))) {
                // The edited program must hold 3; any other one present must still hold the
                // default 8, which shows that it was not touched.
                EXPECT_EQ(printer_type(file), file == std::string(c.edited) ? 3 : 8)
                    << c.what << ": " << file;
            }
        }
        for (const char* folder : {"", "BIN", "TOOLS"}) {
            if (fs::exists(tp.host_path(folder))) {
                EXPECT_EQ(copies_left_in(tp.host_path(folder)), 0) << c.what << ": " << folder;
            }
        }
        // Left in the queue, these keys would be a complete session of their own and would end the
        // next case's run early.
        while (tp.keyboard.keys_left() > 0) {
            tp.keyboard.read_key_byte();  // keys of a case that found nothing to edit
        }
    }
}

// An installed PXR that the user may not write: the installer says so and offers a personal
// copy in ~/.local/bin, made with its pxr link when missing, and edits that.
TEST_F(InstallerDriverTest, ProgramThatMayNotBeChangedOffersAPersonalCopy) {
    struct Case {
        const char* what;
        const char* home;  // null: unset
        bool copy_before;  // a personal copy (LaserJet) is there already
        uint16_t answer;
        int status;
        const char* question;  // on the screen when the answer is asked for; null: no offer
        const char* message;
        uint16_t copy_type;  // the copy's printer type afterwards; 0: no copy
    };
    const std::string copy_note =
        "Your personal copy is /home/me/.local/bin/PXR, with its link pxr; a new login puts "
        "~/.local/bin first on the PATH.\r\n";
    // A copy made now starts at 8 and ends at 3. The copy already there starts at 3 and ends at 8,
    // which proves that it was edited and not overwritten by the installed program first.
    const Case cases[] = {
        {"made and edited", "/home/me", false, 'y', 0, "Make a personal copy",
         "/home/me/.local/bin/PXR updated.\r\n", 3},
        {"declined", "/home/me", false, 'n', 0, "Make a personal copy",
         "/usr/bin/PXR unchanged.\r\n", 0},
        {"declined with Esc", "/home/me/", false, KEY_ESC, 0, "Make a personal copy",
         "/usr/bin/PXR unchanged.\r\n", 0},
        {"the copy there is edited", "/home/me", true, 'Y', 0, "Change your personal copy",
         "/home/me/.local/bin/PXR updated.\r\n", 8},
        {"no HOME", nullptr, false, 'y', 1, nullptr, "Can't find /usr/bin/PXR.\r\n", 0},
    };
    std::string bytes = program_with(default_block_bytes());
    std::string laserjet = default_block_bytes();
    set_block_word(laserjet, OFFSET_PRINTER_TYPE, 3);
    auto printer_type = [&](const char* file) {
        return block_word(tp.read_host_file(file), CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE);
    };
    ReadOnlyProgramFiles* files = faulty_files();
    files->read_only_program = true;
    // Spelled as the installer opens it, with drive and backslashes, since the wrapper compares
    // the strings exactly. The personal copy has another path and stays writable.
    files->read_only_path = "C:\\usr\\bin\\PXR";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the copy and link of the case before, so that only copy_before decides whether
        // one exists.
        fs::remove_all(tp.host_path("home"));
        fs::create_directories(tp.host_path("usr/bin"));
        tp.write_host_file("usr/bin/PXR", bytes);
        if (c.copy_before) {
            fs::create_directories(tp.host_path("home/me/.local/bin"));
            tp.write_host_file("home/me/.local/bin/PXR", program_with(laserjet));
        }
        tp.system.env["PATH"] = "/usr/bin";
        tp.system.env.erase("HOME");
        if (c.home != nullptr) {
            tp.system.env["HOME"] = c.home;
        }
        tp.system.stdout_text.clear();
        tp.system.program_copies = 0;
        std::string screen;
        // Takes the screen once, before the first key byte is handed out, when the question is
        // waiting for its answer. After that the string is no longer empty and later reads leave
        // it alone.
        keys.on_read = [&] {
            if (screen.empty()) {
                for (int r = 0; r < 25; ++r) {
                    screen += row(r) + "\n";
                }
            }
        };
        // The answer comes first; the keys after it reach the page list only when the offer was
        // accepted.
        key(c.answer);
        key(KEY_DOWN);
        key(KEY_DOWN);
        key(KEY_ENTER);  // printer type: PostScript and LaserJet change places
        key(KEY_F10);
        EXPECT_EQ(run(), c.status);
        // A declined offer: its question must have been wiped from the screen by the time the run
        // ends.
        if (c.question != nullptr && c.copy_type == 0) {
            EXPECT_EQ(row(8).find("may not be changed"), std::string::npos)
                << "the question is left on the page";
        }
        if (c.question != nullptr) {
            EXPECT_NE(screen.find("/usr/bin/PXR may not be changed:"), std::string::npos) << screen;
            EXPECT_NE(screen.find("you may not write it"), std::string::npos) << screen;
            EXPECT_NE(screen.find(c.question), std::string::npos) << screen;
        }
        EXPECT_EQ(output(), c.message + std::string(c.copy_type != 0 ? copy_note : ""));
        EXPECT_EQ(tp.read_host_file("usr/bin/PXR"), bytes) << "the installed PXR changed";
        // The count is 1 for a copy that was already there as well as for a new one.
        EXPECT_EQ(tp.system.program_copies, c.copy_type != 0 ? 1 : 0);
        if (c.copy_type != 0) {
            EXPECT_EQ(printer_type("home/me/.local/bin/PXR"), c.copy_type);
            EXPECT_EQ(fs::read_symlink(tp.host_path("home/me/.local/bin/pxr")), "PXR");
        } else {
            EXPECT_FALSE(fs::exists(tp.host_path("home/me/.local/bin/PXR")) && !c.copy_before);
        }
        // The hook refers to this round's screen string, so it must be gone before the string is.
        keys.on_read = nullptr;
        while (tp.keyboard.keys_left() > 0) {
            tp.keyboard.read_key_byte();  // keys of a case that edited nothing
        }
    }
}

TEST_F(InstallerDriverTest, ReplacedTextsNameTheProgramWithoutReachingPrintf) {
    // "%n" would make printf write through an argument; here it is plain text.
    tp.write_host_file("PXR", "");
    ASSERT_TRUE(res_create("PXRINSTL.RES", "texts"));
    uint16_t h = res_open("PXRINSTL.RES");
    ASSERT_NE(h, 0);
    const char message[] = "No %s here %n%s%d.\r\n";
    // The size includes the terminating zero, so the stored text is a complete C string.
    ASSERT_TRUE(res_append(h, "TEXT", SLOT_NO_BLOCK, sizeof message, message));
    res_close(h);
    EXPECT_EQ(run(), 1);
    // The name fills the first %s. %n is no conversion that format_text knows, and the second %s
    // and the %d find no argument left, so all three stay as written.
    EXPECT_EQ(output(), "No PXR here %n%s%d.\r\n");
}

}  // namespace
}  // namespace pxr::instl

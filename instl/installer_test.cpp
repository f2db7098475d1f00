#include "instl/installer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "instl/block_fields.h"
#include "instl/installer_fixture.h"

namespace pxr::instl {
namespace {

namespace fs = std::filesystem;

// Passes everything to the test platform's files, except what a test makes fail: opening
// the executable for writing (a read-only file) or creating the replacement copy.
class RefusingFiles : public DosFiles {
  public:
    explicit RefusingFiles(DosFiles& inner) : inner_(inner) {}
    bool read_only_program = false;
    bool refuse_create = false;

    uint16_t create_file(const char* p) override { return inner_.create_file(p); }
    uint16_t create_file_no_follow(const char* p) override {
        return refuse_create ? 0 : inner_.create_file_no_follow(p);
    }
    uint16_t open_file(const char* p, uint8_t mode) override {
        if (read_only_program && mode != OPEN_READ && std::string(p) == "PXR") {
            return 0;
        }
        return inner_.open_file(p, mode);
    }
    uint16_t close_file(uint16_t h) override { return inner_.close_file(h); }
    uint16_t read_file(uint16_t h, void* b, uint16_t n) override {
        return inner_.read_file(h, b, n);
    }
    uint16_t write_file(uint16_t h, const void* b, uint16_t n) override {
        return inner_.write_file(h, b, n);
    }
    uint32_t seek_file(uint16_t h, int32_t o, uint8_t m) override {
        return inner_.seek_file(h, o, m);
    }
    DosStatus device_info(uint16_t h, uint16_t* i) override { return inner_.device_info(h, i); }
    DosStatus delete_file(const char* p) override { return inner_.delete_file(p); }
    DosStatus rename_file(const char* a, const char* b) override {
        return inner_.rename_file(a, b);
    }
    DosStatus replace_file(const char* a, const char* b) override {
        return inner_.replace_file(a, b);
    }
    bool exists(const char* p) override { return inner_.exists(p); }
    DosStatus commit_file(uint16_t h) override { return inner_.commit_file(h); }
    DosStatus copy_permissions(const char* a, const char* b) override {
        return inner_.copy_permissions(a, b);
    }
    bool find_first(const char* p, uint8_t a, DosFindResult* o, uint32_t* id) override {
        return inner_.find_first(p, a, o, id);
    }
    bool find_next(uint32_t id, DosFindResult* o) override { return inner_.find_next(id, o); }
    void find_close(uint32_t id) override { inner_.find_close(id); }
    int current_drive() override { return inner_.current_drive(); }
    void set_current_drive(int d) override { inner_.set_current_drive(d); }
    bool current_directory(int d, std::string* o) override {
        return inner_.current_directory(d, o);
    }
    DosStatus change_directory(const char* p) override { return inner_.change_directory(p); }
    CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler h) override {
        return inner_.set_critical_error_handler(std::move(h));
    }

  private:
    DosFiles& inner_;
};

class InstallerDriverTest : public InstallerTest {
  protected:
    void write_program(const std::string& bytes) {
        tp.write_host_file("PXR", bytes);
        fs::permissions(tp.host_path("PXR"), fs::perms(0755));
    }
    std::string program() const { return tp.read_host_file("PXR"); }
    int run() { return installer_main(0, nullptr); }
    const std::string& output() const { return tp.system.stdout_text; }

    RefusingFiles* refusing_files() {
        refusing_ = std::make_unique<RefusingFiles>(*tp.files);
        Platform p = platform();
        p.files = refusing_.get();
        set_platform(p);
        return refusing_.get();
    }

  private:
    std::unique_ptr<RefusingFiles> refusing_;
};

TEST_F(InstallerDriverTest, BlocksThatAreRefusedLeaveTheFileUntouched) {
    struct Case {
        const char* what;
        size_t offset;
        char byte;
        const char* message;
    };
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
        tp.system.stdout_text.clear();
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
        EXPECT_EQ(program(), bytes) << c.what;
        EXPECT_EQ(keys.overruns(), 0) << c.what << ": no page list";
    }
}

TEST_F(InstallerDriverTest, FileEndingBeforeTheBlockIsNotAProgramWithABlock) {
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
    refusing_files()->read_only_program = true;
    tp.system.stdout_text.clear();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "Can't find PXR.\r\n");
    EXPECT_EQ(program(), bytes);
}

TEST_F(InstallerDriverTest, FourthMagicByteIsNotChecked) {
    std::string block = default_block_bytes();
    block[3] = '!';
    write_program(program_with(block));
    key(KEY_F9);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "Aborted\r\n");
}

TEST_F(InstallerDriverTest, AbortLeavesTheFileByteForByte) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer port LPT2, then abandoned
    key(KEY_F9);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "Aborted\r\n");
    EXPECT_EQ(program(), bytes);
    EXPECT_FALSE(fs::exists(tp.host_path("PXR.$$$")));
    EXPECT_EQ(keys.overruns(), 0);
}

TEST_F(InstallerDriverTest, SaveReplacesOnlyTheBlockAndKeepsTheFileExecutable) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    key(KEY_DOWN);
    key(KEY_DOWN);
    key(KEY_ENTER);  // printer type: PostScript -> LaserJet
    key(KEY_F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "PXR updated.\r\n");
    std::string expected = bytes;
    set_block_word(expected, CONFIG_FILE_OFFSET + OFFSET_PRINTER_TYPE, 3);
    EXPECT_EQ(program(), expected);
    EXPECT_EQ(fs::status(tp.host_path("PXR")).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists(tp.host_path("PXR.$$$")));
    EXPECT_EQ(tp.display.active(), false) << "the terminal is handed back for the message";
}

TEST_F(InstallerDriverTest, SaveOfAFileEndingInsideTheBlockWritesTheWholeBlock) {
    std::string block = default_block_bytes();
    std::string bytes = program_with(block).substr(0, CONFIG_FILE_OFFSET + 40);
    write_program(bytes);
    key(KEY_F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output(), "PXR updated.\r\n");
    std::string expected =
        bytes.substr(0, CONFIG_FILE_OFFSET + 40) + std::string(CONFIG_BLOCK_SIZE - 40, '\0');
    EXPECT_EQ(program(), expected);
}

TEST_F(InstallerDriverTest, FailedSaveKeepsTheOldProgram) {
    std::string bytes = program_with(default_block_bytes());
    write_program(bytes);
    refusing_files()->refuse_create = true;
    key(KEY_UP);
    key(KEY_UP);
    key(KEY_ENTER);  // floppy beep off
    key(KEY_F10);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "Update error - PXR may be corrupted.\r\n");
    EXPECT_EQ(program(), bytes);
}

TEST_F(InstallerDriverTest, ReplacedTextsNameTheProgramWithoutReachingPrintf) {
    // "%n" would make printf write through an argument; here it is plain text.
    tp.write_host_file("PXR", "");
    ASSERT_TRUE(res_create("PXRINSTL.RES", "texts"));
    uint16_t h = res_open("PXRINSTL.RES");
    ASSERT_NE(h, 0);
    const char message[] = "No %s here %n%s%d.\r\n";
    ASSERT_TRUE(res_append(h, "TEXT", SLOT_NO_BLOCK, sizeof message, message));
    res_close(h);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(output(), "No PXR here %n%s%d.\r\n");
}

}  // namespace
}  // namespace pxr::instl

/*
 * Checks the start-up scan and the loading on demand against resource files built in memory. Tests
 * typically write a PXR.RES to the test platform, run load_resources and look at the globals the
 * scan fills: the format table, the screen driver, the key filter and init_done. Damaged resources
 * are made by cutting or overwriting bytes of sound ones, where offset 8 of the data is offset 0
 * of the module image. Settings that the scan reads, such as the colours and the program path,
 * have to be in config() before the load. Tests with several cases call reset_resources between
 * loads, since the state is global.
 */
#include "pxr/services/resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/console.h"
#include "module_api/module_binding.h"
#include "modules/init_module.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/format_module.h"
#include "pxr/services/message_table.h"
#include "pxr/services/startup_fixture.h"

namespace pxr {
namespace {

using testing::filter_resource;
using testing::format_resource;
using testing::init_resource;
using testing::RawResource;
using testing::resource_file;
using testing::screen_resource;
using testing::text_resource;
using testing::with_bad_magic;

class ResourcesTest : public ::testing::Test {
  protected:
    // The options let a derived fixture choose another platform, such as one with little memory.
    explicit ResourcesTest(const TestPlatformOptions& options = {}) : tp(options) {}

    // Handles, tables and module blocks are globals, so they are reset before and after each test,
    // while tp still exists.
    void SetUp() override { testing::reset_program_state(); }
    void TearDown() override { testing::reset_program_state(); }

    // A count other than the default makes the file claim a different number of resources than it
    // holds.
    void write_res(const std::vector<RawResource>& resources, const std::string& where = "PXR.RES",
                   int count = -1) {
        tp.write_host_file(where, resource_file(resources, count));
    }

    TestPlatform tp;
};

TEST_F(ResourcesTest, InitAndScreenDriverOnlyStartWithNoFormats) {
    write_res({init_resource(), screen_resource()});
    ASSERT_EQ(load_resources(), 1);
    EXPECT_EQ(init_done, 1);
    EXPECT_NE(screen_driver, nullptr);
    EXPECT_EQ(key_filter, nullptr);
    EXPECT_EQ(format_count, 0);
    // The file stays open after the scan, because format modules are read from it later.
    EXPECT_NE(resource_handle, 0);
}

// The first load finds no file, the second one a file that is no resource file. Both return 0
// before any resource is visited.
TEST_F(ResourcesTest, MissingOrForeignFileIsNotOpened) {
    EXPECT_EQ(load_resources(), 0);
    tp.write_host_file("PXR.RES", std::string(100, 'x'));
    EXPECT_EQ(load_resources(), 0);
    EXPECT_EQ(init_done, 0);
    EXPECT_EQ(screen_driver, nullptr);
}

// An installed PXR.RES belongs to root: other users may read it but not write it, as this
// file layer (the tests may run as root, whom the host lets write anything) refuses to.
class WriteProtectedFiles : public FaultyFiles {
  public:
    using FaultyFiles::FaultyFiles;
    // Handle 0 means failure, so a load that asked for write access would not get the file.
    uint16_t open_file(const char* path, uint8_t mode) override {
        return mode == OPEN_READ ? FaultyFiles::open_file(path, mode) : 0;
    }
};

TEST_F(ResourcesTest, FileThatMayOnlyBeReadIsOpened) {
    write_res({init_resource(), screen_resource()});
    WriteProtectedFiles files(*tp.files);
    Platform p = platform();
    p.files = &files;
    set_platform(p);
    EXPECT_EQ(load_resources(), 1);
    EXPECT_EQ(init_done, 1);
    EXPECT_NE(screen_driver, nullptr);
    // The handle must be closed while the file layer that opened it is installed and alive. The
    // platform's own files go back in before the local object ends.
    reset_resources();
    p.files = tp.files.get();
    set_platform(p);
}

// load_resources joins path and name without adding a separator, so the program path has to end in
// its own backslash.
TEST_F(ResourcesTest, ProgramPathNamesTheDirectoryOfTheFile) {
    struct Case {
        const char* program_path;
        const char* file;
    };
    for (const Case& c : {Case{"", "PXR.RES"}, Case{"C:\\CAT\\", "CAT/PXR.RES"}}) {
        SCOPED_TRACE(c.program_path);
        reset_resources();
        // Both places are emptied before one gets the real file. A load from the wrong directory
        // would then leave init_done at 0.
        tp.write_host_file("PXR.RES", "");
        tp.write_host_file("CAT/PXR.RES", "");
        write_res({init_resource(), screen_resource()}, c.file);
        std::strcpy(config().program_path, c.program_path);
        EXPECT_EQ(load_resources(), 1);
        EXPECT_EQ(init_done, 1);
    }
}

// With no terminator in the field, strnlen stops at the field's size, and the path buffer has room
// for a full field plus the file name.
TEST_F(ResourcesTest, UnterminatedProgramPathIsCutAtItsField) {
    std::memset(config().program_path, 'A', sizeof config().program_path);
    EXPECT_EQ(load_resources(), 0);  // no such directory; nothing read beyond the block
}

// Numbers 0 to 20 make 21 formats, one more than MAX_FORMATS; X20 is dropped without an error.
// Entry 19 has number 0x10013, of which 0x0013, or 19, is kept.
TEST_F(ResourcesTest, TwentyFormatsAtMostInFileOrder) {
    std::vector<RawResource> resources = {init_resource(), screen_resource()};
    for (uint32_t i = 0; i < 21; ++i) {
        char extension[4];
        std::snprintf(extension, sizeof extension, "X%02u", i);
        resources.push_back(format_resource(0x10000 + i, extension));
    }
    write_res(resources);
    ASSERT_EQ(load_resources(), 1);
    ASSERT_EQ(format_count, 20);
    EXPECT_STREQ(format_table[0].extension, "X00");
    EXPECT_STREQ(format_table[19].extension, "X19");
    EXPECT_EQ(format_table[19].resource_number, 19);  // the low 16 bits of the number
    EXPECT_EQ(format_table[19].module, nullptr);      // not loaded by the scan
}

TEST_F(ResourcesTest, DamagedFormatResourcesAreSkipped) {
    RawResource short_header = format_resource(1, "SHO");
    // The magic and 113 bytes, one short of the 114-byte format header.
    short_header.data.resize(8 + 113);
    RawResource no_magic = format_resource(2, "NOM");
    // Shorter than the 8-byte magic, so the size check refuses it before anything is compared.
    no_magic.data.resize(5);
    write_res({with_bad_magic(format_resource(0, "BAD")), short_header, no_magic,
               format_resource(3, "GIF"), init_resource(), screen_resource()});
    ASSERT_EQ(load_resources(), 1);
    ASSERT_EQ(format_count, 1);
    EXPECT_STREQ(format_table[0].extension, "GIF");
    EXPECT_EQ(init_done, 1);  // resources after the damaged ones are still read
    EXPECT_NE(screen_driver, nullptr);
}

// A wrong magic leaves the earlier driver in place, while a later sound driver replaces it. The
// block has the full size of its resource, magic included, so its size tells which driver is
// loaded.
TEST_F(ResourcesTest, LastValidScreenDriverWins) {
    std::vector<uint8_t> marker(4, 0xAB);
    write_res({screen_resource(marker), with_bad_magic(screen_resource())});
    load_resources();
    ASSERT_NE(screen_driver, nullptr);
    EXPECT_EQ(far_block_size(screen_driver), screen_resource(marker).data.size());

    reset_resources();
    write_res({screen_resource(), screen_resource(marker)});
    load_resources();
    ASSERT_NE(screen_driver, nullptr);
    EXPECT_EQ(far_block_size(screen_driver), screen_resource(marker).data.size());
}

TEST_F(ResourcesTest, ScreenDriverGetsItsParametersAndTheColours) {
    // The scan hands the colours to the driver as it loads it, so they must be set before
    // load_resources.
    ConfigBlock& cfg = config();  // the colours of /MON
    cfg.normal_colour = 0x07;
    cfg.inverse_colour = 0x70;
    cfg.bright_colour = 0x0F;
    cfg.dim_colour = 0x01;
    write_res({init_resource(), screen_resource()});
    load_resources();
    ASSERT_NE(screen_driver, nullptr);
    // Words are stored low byte first: 80 columns are the bytes 80 and 0. The scan passes 80, 25
    // and mode 3 as fixed values.
    EXPECT_EQ(screen_driver[40] | screen_driver[41] << 8, 80);
    EXPECT_EQ(screen_driver[42] | screen_driver[43] << 8, 25);
    EXPECT_EQ(screen_driver[44], 0x07);
    EXPECT_EQ(screen_driver[45], 0x70);
    EXPECT_EQ(screen_driver[46], 0x0F);
    EXPECT_EQ(screen_driver[47], 0x01);
    EXPECT_EQ(screen_driver[48] | screen_driver[49] << 8, 3);
    // The table starts with a 2-byte count, then 4 bytes per entry: offset, then segment. Bytes 4
    // and 5 are thus entry 0's segment, which relocate_module sets to the block's own.
    EXPECT_EQ(screen_driver[4] | screen_driver[5] << 8, far_segment(screen_driver));
}

// Unlike a screen driver, a filter is freed as soon as another CFLT resource turns up, even a
// damaged one. With none loaded, filter_key returns the key as it came.
TEST_F(ResourcesTest, KeyFilterIsDroppedBeforeTheNextMagicIsChecked) {
    write_res({filter_resource(), with_bad_magic(filter_resource())});
    load_resources();
    EXPECT_EQ(key_filter, nullptr);
    EXPECT_EQ(filter_key(0x0010), 0x0010);
}

TEST_F(ResourcesTest, KeyFilterMapsControlKeysToF1AndF2) {
    write_res({filter_resource()});
    load_resources();
    ASSERT_NE(key_filter, nullptr);
    struct Case {
        uint16_t key, expected;
    };
    // 0x0010 is Ctrl-P and 0x0006 is Ctrl-F. The other keys, F1 itself among them, must pass
    // through unchanged.
    for (Case c : {Case{0x0010, KEY_F1}, Case{0x0006, KEY_F2}, Case{'p', 'p'}, Case{KEY_F1, KEY_F1},
                   Case{KEY_ESC, KEY_ESC}, Case{KEY_F4, KEY_F4}}) {
        EXPECT_EQ(filter_key(c.key), c.expected) << std::hex << c.key;
    }
}

TEST_F(ResourcesTest, InitModuleRunsWithTheBlockAndAppliesItsSettings) {
    // Each record is an offset into the config block and the bytes to put there; the one at offset
    // 4 sets two neighbouring colours at once. Offset 200 lies outside the block and ends the
    // list, so the 7 after it is not applied.
    auto payload = init_settings_payload(
        {init_word_setting(24, 0), {4, {0x2E, 0x72}}, {200, {1}}, init_word_setting(26, 7)});
    write_res({init_resource(payload)});
    load_resources();
    EXPECT_EQ(init_done, 1);
    EXPECT_EQ(config().eject_delay, 0);
    EXPECT_EQ(config().normal_colour, 0x2E);
    EXPECT_EQ(config().inverse_colour, 0x72);
    EXPECT_EQ(config().page_numbers, 1);  // the list ended at the record outside the block
}

// init_done is set only after the module's entry has run. The screen driver behind each refused
// module must still load, which shows that the scan goes on.
TEST_F(ResourcesTest, RefusedInitModulesDoNotCount) {
    RawResource unbound = init_resource();
    // Image offset 64, after the 8 bytes of magic. Without a valid stub there, entry 0 resolves to
    // null and is not run.
    unbound.data[8 + 64] = 'Z';  // the entry stub no longer names built-in code
    RawResource huge_table = init_resource();
    // An entry count of 0xFFFF needs 2 + 4 * 65535 = 262142 bytes, far more than the image has.
    huge_table.data[8] = 0xFF;
    huge_table.data[9] = 0xFF;
    RawResource empty_image = init_resource();
    // Only the magic is left: an image of 0 bytes has no room even for the entry count.
    empty_image.data.resize(8);
    for (const RawResource& r :
         {with_bad_magic(init_resource()), unbound, huge_table, empty_image}) {
        reset_resources();
        write_res({r, screen_resource()});
        EXPECT_EQ(load_resources(), 1);
        EXPECT_EQ(init_done, 0);
        EXPECT_NE(screen_driver, nullptr);
    }
}

TEST_F(ResourcesTest, DamagedScreenDriversAreRefused) {
    RawResource too_short_for_parameters = screen_resource();
    // The parameter block ends at image offset 50, after the mode word at 48, so 49 bytes are one
    // too few.
    too_short_for_parameters.data.resize(8 + 49);
    RawResource only_magic = screen_resource();
    only_magic.data.resize(8);
    RawResource cut_magic = screen_resource();
    cut_magic.data.resize(5);
    RawResource unbound = screen_resource();
    // The stubs are 16 bytes apart from image offset 64, which puts entry 3 at 112. Entries 0 to 2
    // still resolve, so the driver is refused only because all five are tried.
    unbound.data[8 + 64 + 16 * 3] = 'Z';  // entry 3's stub
    for (const RawResource& r : {too_short_for_parameters, only_magic, cut_magic, unbound}) {
        reset_resources();
        write_res({init_resource(), r});
        EXPECT_EQ(load_resources(), 1);
        EXPECT_EQ(screen_driver, nullptr);
    }
}

// load_resources returns 1 once the file is open, however the enumeration ends. What was loaded
// before the damage stays in use, and the filter behind it must not be left half loaded.
TEST_F(ResourcesTest, DamagedFileKeepsWhatWasLoadedBeforeTheDamage) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string complete = resource_file({init_resource(), screen_resource()});
    std::string with_third = resource_file({init_resource(), screen_resource(), filter_resource()});
    std::vector<Case> cases = {
        {"count beyond the resources", resource_file({init_resource(), screen_resource()}, 9)},
        {"cut inside a header", with_third.substr(0, complete.size() + 6)},
        {"cut inside the data", with_third.substr(0, with_third.size() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_resources();
        tp.write_host_file("PXR.RES", c.bytes);
        EXPECT_EQ(load_resources(), 1);
        EXPECT_EQ(init_done, 1);
        EXPECT_NE(screen_driver, nullptr);
        EXPECT_EQ(key_filter, nullptr);
    }
}

TEST_F(ResourcesTest, TextResourcesReplaceMessages) {
    std::string page_label("[ %u/%u ]");
    // The terminator is added by hand because the string's own size does not count it, and it has
    // to be part of the resource's data.
    page_label.push_back('\0');
    // Messages run from 0 to 51, so 52 is the first number without an entry.
    write_res({text_resource(12, page_label), text_resource(52, "ignored"), init_resource()});
    load_resources();
    EXPECT_STREQ(message_text(12), "[ %u/%u ]");
}

TEST_F(ResourcesTest, LoadResourceByNumberOrFirstOfType) {
    // Number 2 is stored ahead of number 1, so the first of the type and the lowest number are
    // different resources. The data tells them apart.
    write_res({{"RMAP", 2, {2, 2}}, {"LJFT", 1, {9}}, {"RMAP", 1, {1, 1, 1}}});
    ASSERT_EQ(load_resources(), 1);
    uint8_t* first = load_resource("RMAP", RES_NO_NUMBER);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 2);
    uint8_t* one = load_resource("RMAP", 1);
    ASSERT_NE(one, nullptr);
    // load_resource neither expects nor strips a magic: the block is exactly the 3 bytes of data.
    // The caller frees it.
    EXPECT_EQ(far_block_size(one), 3u);
    EXPECT_EQ(load_resource("RMAP", 3), nullptr);
    EXPECT_EQ(load_resource("FONT", RES_NO_NUMBER), nullptr);
    far_free(first);
    far_free(one);
}

TEST_F(ResourcesTest, FormatModuleIsLoadedDescrambledAndBound) {
    // Together with 32 bytes of stubs, 37 bytes make a scrambled body of 69, so the 8-byte key
    // repeats and stops partway through its last round.
    std::vector<uint8_t> payload(37);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    // 40000 fits the unsigned 16-bit resource_number but would turn negative in a signed one.
    write_res({format_resource(40000, "GIF", "GIF", payload)});
    load_resources();
    uint8_t* module = find_format_module("C:\\PICS\\HOUSE.GIF");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(format_table[0].module, module);
    EXPECT_EQ(find_format_module("OTHER.GIF"), module);  // loaded once
    // The body begins after the 114-byte header: two stubs of 16 bytes, then the payload. Both
    // compare equal only once the key has been applied.
    EXPECT_EQ(std::memcmp(module + 114, "VXEN", 4), 0);
    EXPECT_EQ(std::memcmp(module + 114 + 32, payload.data(), payload.size()), 0);
    EXPECT_NE(resolve_entry(module, 114 + 32 + 37, 1), nullptr);
    EXPECT_EQ(find_format_module("HOUSE.PCX"), nullptr);
    EXPECT_EQ(find_format_module("GIF"), nullptr);  // no extension
}

// The entry table lies in the header, which is not scrambled, so the module still loads. Its stubs
// come out wrong, and a query then gives the same error as for a null module.
TEST_F(ResourcesTest, FormatModuleWithAnotherKeyDoesNotResolve) {
    const uint8_t other_key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    write_res({format_resource(0, "GIF", "GIF", {}, other_key)});
    load_resources();
    uint8_t* module = find_format_module("A.GIF");
    ASSERT_NE(module, nullptr);
    ImageInfo info = {};
    EXPECT_EQ(module_query_image(module, &info, "A.GIF"), RESULT_FILE_ERROR);
    EXPECT_EQ(module_query_image(nullptr, &info, "A.GIF"), RESULT_FILE_ERROR);
}

TEST_F(ResourcesTest, FirstOfDuplicateExtensionsIsAlwaysUsed) {
    RawResource unloadable = format_resource(0, "GIF");
    // The scan reads the header without checking the table, so this format is registered and fails
    // only when it is loaded.
    unloadable.data[8] = 0xFF;  // an entry table far larger than the image
    unloadable.data[9] = 0xFF;
    write_res({unloadable, format_resource(1, "GIF")});
    load_resources();
    ASSERT_EQ(format_count, 2);
    // The search stops at the first matching extension and does not fall back to the second entry
    // when that module cannot be loaded.
    EXPECT_EQ(find_format_module("A.GIF"), nullptr);
    EXPECT_EQ(format_table[1].module, nullptr);
}

// 70000 is cut to 4464 in the table, and no resource in the file has that number.
TEST_F(ResourcesTest, FormatNumberBeyondSixteenBitsFindsNoModule) {
    write_res({format_resource(70000, "GIF")});
    load_resources();
    ASSERT_EQ(format_count, 1);
    EXPECT_EQ(format_table[0].resource_number, 70000 & 0xFFFF);
    EXPECT_EQ(find_format_module("A.GIF"), nullptr);
}

TEST_F(ResourcesTest, UnloadOtherModulesKeepsOnlyTheNamedFormats) {
    write_res({format_resource(0, "GIF"), format_resource(1, "PCX"), format_resource(2, "BMP")});
    load_resources();
    struct Case {
        const char* name1;
        const char* name2;
        bool gif, pcx, bmp;
    };
    // Only the extension of a name counts, so B.BMP keeps the module loaded for X.BMP. An empty
    // name keeps nothing, and two of them unload every format.
    for (Case c : {Case{"A.GIF", "", true, false, false}, Case{"B.BMP", "C.PCX", false, true, true},
                   Case{"", "", false, false, false}}) {
        SCOPED_TRACE(std::string(c.name1) + "," + c.name2);
        // Loads again what the previous round unloaded, so each case starts with all three modules
        // in memory.
        ASSERT_NE(find_format_module("X.GIF"), nullptr);
        ASSERT_NE(find_format_module("X.PCX"), nullptr);
        ASSERT_NE(find_format_module("X.BMP"), nullptr);
        unload_other_modules(c.name1, c.name2);
        EXPECT_EQ(format_table[0].module != nullptr, c.gif);
        EXPECT_EQ(format_table[1].module != nullptr, c.pcx);
        EXPECT_EQ(format_table[2].module != nullptr, c.bmp);
    }
    unload_format_modules();
    for (const FormatEntry& f : format_table) {
        EXPECT_EQ(f.module, nullptr);
    }
}

// A small conventional memory: two 24 KB modules do not fit at once.
class ResourcesLowMemoryTest : public ResourcesTest {
  protected:
    // 40 KB holds one module of 24 KB but not two, and a module of 48 KB does not fit even when it
    // is alone.
    ResourcesLowMemoryTest() : ResourcesTest(TestPlatformOptions{40}) {}
};

// When the allocation fails, load_format_module unloads all format modules and tries once more.
// PCX gets in that way at the cost of GIF. TGA fails twice and leaves nothing loaded, so a pointer
// from find_format_module may be gone after the next load.
TEST_F(ResourcesLowMemoryTest, ModuleLoadUnloadsTheOthersWhenMemoryIsShort) {
    std::vector<uint8_t> big(24 * 1024);
    std::vector<uint8_t> too_big(48 * 1024);
    write_res({format_resource(0, "GIF", "GIF", big), format_resource(1, "PCX", "PCX", big),
               format_resource(2, "TGA", "TGA", too_big)});
    load_resources();
    ASSERT_NE(find_format_module("A.GIF"), nullptr);
    uint8_t* pcx = find_format_module("A.PCX");
    ASSERT_NE(pcx, nullptr);
    EXPECT_EQ(format_table[0].module, nullptr);
    EXPECT_EQ(find_format_module("A.TGA"), nullptr);
    EXPECT_EQ(format_table[1].module, nullptr);  // freed by the failed attempt
}

}  // namespace
}  // namespace pxr

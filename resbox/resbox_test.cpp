/*
 * Checks the resource mover from the outside: the tests run it on a test drive and compare its
 * exit status, its exact output and the files it leaves. The fixture builds and reads resource
 * files through the resource library, not through the mover, so that a result is judged by other
 * means than the code under test. Tests of failures put a FaultyFiles wrapper into the platform
 * for the run and take it out again before they read the results. The last two tests call the
 * option functions directly and need no fixture.
 */
#include "resbox/resbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/unprivileged.h"
#include "resbox/resbox_options.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Every run is expected to begin with this text. The fixture's run() checks and removes it; a test
// that calls resbox_run itself has to cut it off.
const std::string BANNER = "RESBOX resource mover version 3.0\n";

struct Resource {
    std::string type;
    uint32_t number;
    std::string data;
};

struct Outcome {
    int status;
    std::string output;  // without the banner
};

// Every entry of a host folder below the test drive, hidden ones included, sorted.
std::vector<std::string> names_in(const TestPlatform& tp, const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tp.host_path(folder))) {
        names.push_back(entry.path().filename().string());
    }
    // The order of a directory iteration is unspecified, so the names are sorted to be comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class ResboxTest : public ::testing::Test {
  protected:
    // Runs the mover once on the fixture's platform. The output is taken from tp.system, so this
    // helper serves only while tp is the platform in use; a test that sets up another one must
    // call resbox_run and read that platform's text.
    Outcome run(std::vector<std::string> args) {
        // Several runs share one test; without the reset an outcome would also hold the text of
        // the runs before it.
        tp.system.stdout_text.clear();
        int status = resbox_run(std::move(args));
        std::string out = tp.system.stdout_text;
        EXPECT_EQ(out.substr(0, BANNER.size()), BANNER);
        // substr throws when its start lies beyond the end. With the smaller of the two lengths,
        // output shorter than the banner gives an empty string, and the check above reports the
        // failure.
        return Outcome{status, out.substr(std::min(out.size(), BANNER.size()))};
    }

    // Builds a resource file through the library.
    void make_file(const std::string& name, const std::string& description,
                   const std::vector<Resource>& resources) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(res_create(name.c_str(), description.c_str()));
        uint16_t h = res_open(name.c_str());
        ASSERT_NE(h, 0);
        for (const Resource& r : resources) {
            // The size field has 16 bits, so the data of a test resource may be at most 65535
            // bytes.
            ASSERT_TRUE(res_append(h, r.type.c_str(), r.number,
                                   static_cast<uint16_t>(r.data.size()), r.data.data()));
        }
        res_close(h);
    }

    // Reads back every resource in file order, data included. A file that cannot be opened gives
    // an empty list, the same as a file without resources, so a test that expects none must check
    // separately that the file exists.
    std::vector<Resource> resources_of(const std::string& name) {
        std::vector<Resource> found;
        uint16_t h = res_open(name.c_str());
        if (h == 0) {
            return found;
        }
        // The lambda captures nothing, so that it converts to the plain function pointer the walk
        // takes; the result vector travels through the context pointer instead.
        auto visitor = [](ResEntryHeader* e, uint16_t fh, uint16_t, void* c) -> int {
            // The walk leaves the file at the resource's data when it calls the visitor, so the
            // data can be read at once, without a seek.
            std::string data(e->size, '\0');
            res_read(data.data(), fh, e->size);
            static_cast<std::vector<Resource>*>(c)->push_back(
                {std::string(e->type, 4), e->number, data});
            // A nonzero result lets the walk go on to the next resource.
            return 1;
        };
        res_enumerate(h, visitor, &found);
        res_close(h);
        return found;
    }

    // Module-like data: 8 bytes, then a block with the text at the given offset.
    static std::string module_data(size_t block, size_t text_offset, const std::string& text) {
        // The offset counts from the block, not from the start of the resource, because the
        // listing reads the first 8 bytes and the block separately. For IFMT, block 114 and offset
        // 50 give 122 bytes with the text at byte 58.
        std::string data(8 + block, '\0');
        data.replace(8 + text_offset, text.size(), text);
        return data;
    }

    std::vector<std::string> host_names() const { return names_in(tp, ""); }

    TestPlatform tp;
};

// Shortens a list to strings such as TEXT3, in file order, so that one comparison checks types,
// numbers and order together. The data is not part of it.
std::vector<std::string> numbers_and_types(const std::vector<Resource>& resources) {
    std::vector<std::string> out;
    for (const Resource& r : resources) {
        out.push_back(r.type + std::to_string(r.number));
    }
    return out;
}

TEST_F(ResboxTest, UsageWithoutAResourcePath) {
    const std::string usage =
        "Arguments:\tpath to resource file\n"
        "                  /A        - add specified resource\n"
        "                  /D        - delete specified resource\n"
        "                  /E        - extract specified resource\n"
        "                  /F<name>  - set second file name\n"
        "                  /L        - list resources in file\n"
        "                  /N<long>  - set resource number\n"
        "                  /T<type>  - set resource type\n"
        "\n";
    // An option alone is no path, so /L by itself gets the same usage text as an empty command
    // line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"/L"}}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 10);
        EXPECT_EQ(r.output, usage);
    }
}

TEST_F(ResboxTest, APathWithoutAnOperationDoesNothing) {
    // /F and /N only set values and /X is an unknown letter that the parser ignores, so none of
    // the three selects an operation.
    Outcome r = run({"NEW", "/Fother", "/X", "/N3"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.output, "Nothing to do.\n");
    EXPECT_FALSE(platform().files->exists("NEW.RES"));
}

TEST_F(ResboxTest, RefusesOverlongNamesAndShortTypes) {
    // 80 characters is one more than RESBOX_MAX_PATH allows.
    std::string long_name(80, 'A');
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // The name of 77 letters passes the check in the parser but is 81 characters long with .RES,
    // so the limit must be applied again after the extension is added; the message then shows the
    // completed name. "/T" alone is refused too, as a type of length zero.
    const Case cases[] = {
        {{long_name, "/L"}, "File name longer than 79 characters: " + long_name + "\n"},
        {{"X", "/F" + long_name, "/E"}, "File name longer than 79 characters: " + long_name + "\n"},
        {{std::string(77, 'B'), "/L"},
         "File name longer than 79 characters: " + std::string(77, 'B') + ".RES\n"},
        {{"X", "/Tab", "/E"}, "Resource type must have four characters: /Tab\n"},
        {{"X", "/T", "/D"}, "Resource type must have four characters: /T\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 10) << c.output;
        EXPECT_EQ(r.output, c.output);
    }
    // 75 letters and the extension make exactly 79. The file does not exist, so the open error
    // proves that the name got past the length check.
    EXPECT_EQ(run({std::string(75, 'C') + ".RES", "/L"}).output,
              "Error opening " + std::string(75, 'C') + ".RES\n")
        << "79 characters with an extension are accepted";
}

TEST_F(ResboxTest, ListShowsEveryResourceWithItsNote) {
    // 815 bytes is exactly what the listing reads for a FONT note. Byte 34 is shown as the point
    // size and byte 33 as the number, which gives "12pt #2"; the zeros after the name end it.
    std::string font(815, '\0');
    font.replace(0, 9, "Helvetica");
    font[33] = 2;
    font[34] = 12;
    // The SCAN text starts at 120 and is 28 bytes long, so it fills its block of 148 to the last
    // byte and ends there without a zero. "too short" has 9 bytes: the first read of 8 succeeds,
    // but the block would need 122 in all, so that line shows the read error. Number 70000 needs
    // more than 16 bits, and the type AB is padded on the left to four columns.
    make_file("LIST.RES", "Sample file",
              {{"IFMT", 1, module_data(114, 50, "GIF format module")},
               {"FONT", 70000, font},
               {"TEXT", 11, std::string(18, 't')},
               {"GRAF", 2, module_data(119, 94, "Graphics")},
               {"PDRV", 3, module_data(69, 45, "Printer")},
               {"SCAN", 4, module_data(148, 120, std::string(28, 's'))},
               {"IFMT", 5, "too short"},
               {"AB\0\0", 6, ""}});
    // Both the name and the option are given in lower case; the option letter is folded and the
    // file is found all the same.
    Outcome r = run({"list", "/l"});
    EXPECT_EQ(r.status, 1) << "a note that could not be read is an error reported";
    EXPECT_EQ(r.output,
              "Description: Sample file\n"
              "8 resource(s)\n"
              "_____________________\n"
              "Rsrc 0000 - type:IFMT - nmbr:000000001 - 00122 bytes GIF format module\n"
              "Rsrc 0001 - type:FONT - nmbr:000070000 - 00815 bytes Helvetica 12pt #2\n"
              "Rsrc 0002 - type:TEXT - nmbr:000000011 - 00018 bytes \n"
              "Rsrc 0003 - type:GRAF - nmbr:000000002 - 00127 bytes Graphics\n"
              "Rsrc 0004 - type:PDRV - nmbr:000000003 - 00077 bytes Printer\n"
              "Rsrc 0005 - type:SCAN - nmbr:000000004 - 00156 bytes " +
                  std::string(28, 's') +
                  "\n"
                  "Rsrc 0006 - type:IFMT - nmbr:000000005 - 00009 bytes Error reading data\n"
                  "Rsrc 0007 - type:  AB - nmbr:000000006 - 00000 bytes \n");
}

TEST_F(ResboxTest, ListReportsFilesItCannotUse) {
    // The file holds these eight bytes and nothing more. It is refused at opening, so the
    // listing's own message about a bad resource file does not appear.
    tp.write_host_file("SHORT.RES", "VRAXRSRC");
    EXPECT_EQ(run({"missing", "/L"}).output, "Error opening MISSING.RES\n");
    EXPECT_EQ(run({"short", "/L"}).output, "Error opening SHORT.RES\n");
}

// An installed resource file, which only its owner may write: an ordinary user lists it,
// extracts from it and adds from it, since these only read it; adding to it and deleting from
// it are refused as before, and leave it as it was.
TEST_F(ResboxTest, AFileTheUserMayOnlyReadIsListedAndExtractedFrom) {
    fs::create_directories(tp.host_path("SHARE"));
    fs::create_directories(tp.host_path("HOME"));
    make_file("SHARE/PXR.RES", "installed", {{"TEXT", 1, "one"}, {"RMAP", 2, "ramp"}});
    make_file("HOME/PIECE.RES", "piece", {{"TEXT", 7, "seven"}});
    tp.write_host_file("SHARE/SECRET.RES", "");
    // The other user has to pass through the root and SHARE to reach the files, so both folders
    // are opened for reading and searching, but not for writing.
    fs::permissions(tp.root(), fs::perms(0755));
    fs::permissions(tp.host_path("SHARE"), fs::perms(0755));
    fs::permissions(tp.host_path("SHARE/PXR.RES"), fs::perms(0444));
    fs::permissions(tp.host_path("SHARE/SECRET.RES"), fs::perms::none);
    // The folder itself must belong to the test user too, since the mover creates OUT.RES and
    // MINE.RES in it.
    for (const char* mine : {"HOME", "HOME/PIECE.RES"}) {
        ASSERT_TRUE(give_to_test_user(tp.host_path(mine).c_str()));
    }
    // Taken before any run, to show afterwards that neither the reads nor the refused changes
    // touched the file.
    const std::string before = tp.read_host_file("SHARE/PXR.RES");
    const std::string extracted =
        "Extracting resource type:TEXT - number 000000001 - size 00003 bytes\n"
        "Extracting resource type:RMAP - number 000000002 - size 00004 bytes\n"
        "2 resource(s) extracted\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    // The first three cases only read the shared file and succeed. The next two need to write to
    // it and fail at opening, with 1 for the add and 255 for the delete. The last file grants no
    // access at all, so even a listing is refused.
    const std::vector<Case> cases = {
        {{"\\share\\pxr", "/L"},
         0,
         "Description: installed\n2 resource(s)\n_____________________\n"
         "Rsrc 0000 - type:TEXT - nmbr:000000001 - 00003 bytes \n"
         "Rsrc 0001 - type:RMAP - nmbr:000000002 - 00004 bytes \n"},
        {{"\\share\\pxr", "/E", "/F\\home\\out"}, 0, extracted},
        {{"\\home\\mine", "/A", "/F\\share\\pxr"},
         0,
         "Adding resource type:TEXT - number 000000001 - size 00003 bytes\n"
         "Adding resource type:RMAP - number 000000002 - size 00004 bytes\n"},
        {{"\\share\\pxr", "/A", "/F\\home\\piece"}, 1, "Error opening \\SHARE\\PXR.RES\n"},
        {{"\\share\\pxr", "/D", "/TTEXT", "/N1"}, 255, "Error opening \\SHARE\\PXR.RES\n"},
        {{"\\share\\secret", "/L"}, 1, "Error opening \\SHARE\\SECRET.RES\n"},
    };
    // The callback gives back a single int, so each failed case sets its own bit: a result of 20,
    // which is 4 + 16, would name cases 2 and 4.
    int failed = run_as_test_user([&] {
        int bits = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            Outcome r = run(cases[i].args);
            if (r.status != cases[i].status || r.output != cases[i].output) {
                bits |= 1 << i;
            }
        }
        return bits;
    });
    EXPECT_EQ(failed, 0) << "bit i set: case i gave another output or status";
    EXPECT_EQ(tp.read_host_file("SHARE/PXR.RES"), before);
    EXPECT_EQ(numbers_and_types(resources_of("HOME/OUT.RES")),
              (std::vector<std::string>{"TEXT1", "RMAP2"}));
    EXPECT_EQ(numbers_and_types(resources_of("HOME/MINE.RES")),
              (std::vector<std::string>{"TEXT1", "RMAP2"}));
    // The refused delete must not have left a copy beside the file.
    EXPECT_EQ(names_in(tp, "SHARE"), (std::vector<std::string>{"PXR.RES", "SECRET.RES"}));
}

TEST_F(ResboxTest, AddCreatesTheFileAndRenumbersClashes) {
    // The two TEXT resources share number 3, so the second clashes with the first as soon as that
    // one is added, even though MAIN.RES does not exist at the start.
    make_file("PIECE.RES", "piece", {{"TEXT", 3, "abc"}, {"TEXT", 3, "def"}, {"IFMT", 1, "m"}});
    Outcome first = run({"main", "/A", "/Fpiece"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output,
              "Adding resource type:TEXT - number 000000003 - size 00003 bytes\n"
              "Adding resource type:TEXT - number 000000000 - size 00003 bytes\n"
              "Adding resource type:IFMT - number 000000001 - size 00001 bytes\n");
    // MAIN.RES now holds TEXT 3 and 0 and IFMT 1. The first TEXT 3 therefore moves to 1, the
    // second to 2, and IFMT 1 to 0, the lowest number free for its type.
    Outcome again = run({"MAIN.RES", "/A", "/FPIECE.RES"});
    EXPECT_EQ(again.output,
              "Adding resource type:TEXT - number 000000001 - size 00003 bytes\n"
              "Adding resource type:TEXT - number 000000002 - size 00003 bytes\n"
              "Adding resource type:IFMT - number 000000000 - size 00001 bytes\n");
    EXPECT_EQ(numbers_and_types(resources_of("MAIN.RES")),
              (std::vector<std::string>{"TEXT3", "TEXT0", "IFMT1", "TEXT1", "TEXT2", "IFMT0"}));
    // With /L and /A together the output starts with the listing, and its count is still 6, so no
    // add came before it.
    Outcome listing = run({"main", "/L", "/A", "/Fpiece"});
    const std::string head = "Description: Resource file created by RESBOX\n6 resource(s)\n";
    EXPECT_EQ(listing.output.substr(0, head.size()), head);
}

TEST_F(ResboxTest, AddWithANumberOffersEveryResourceUnderIt) {
    make_file("PIECE.RES", "piece", {{"TEXT", 1, "abc"}, {"TEXT", 2, "def"}});
    // A number given by the user is never changed to a free one: the first resource takes 7, and
    // the second, offered under the same number, is left out and makes the run fail.
    Outcome r = run({"main", "/A", "/Fpiece", "/N7"});
    EXPECT_EQ(r.status, 1) << "a resource was not added";
    EXPECT_EQ(r.output,
              "Adding resource type:TEXT - number 000000007 - size 00003 bytes\n"
              "Resource type:TEXT - number 7 exists - not adding\n");
    EXPECT_EQ(numbers_and_types(resources_of("MAIN.RES")), (std::vector<std::string>{"TEXT7"}));
}

// Each clash takes the lowest number of its type still free at that moment, the numbers of
// the resources added before it included; other types keep their own numbering.
TEST_F(ResboxTest, AddRenumbersEveryClashToTheLowestFreeNumberOfItsType) {
    make_file("MAIN.RES", "main",
              {{"TEXT", 1, "a"}, {"TEXT", 2, "b"}, {"TEXT", 4, "c"}, {"IFMT", 0, "m"}});
    make_file("PIECE.RES", "piece",
              {{"TEXT", 1, "d"},
               {"TEXT", 0, "e"},
               {"TEXT", 9, "f"},
               {"TEXT", 2, "g"},
               {"IFMT", 0, "n"},
               {"TEXT", 9, "h"}});
    // The offers in turn: TEXT 1 is taken and becomes 0; TEXT 0 is now taken and becomes 3; TEXT 9
    // is free and stays; TEXT 2 becomes 5, as 0 to 4 are in use; IFMT 0 becomes 1 in its own
    // numbering; the second TEXT 9 becomes 6.
    Outcome r = run({"main", "/A", "/Fpiece"});
    EXPECT_EQ(numbers_and_types(resources_of("MAIN.RES")),
              (std::vector<std::string>{"TEXT1", "TEXT2", "TEXT4", "IFMT0", "TEXT0", "TEXT3",
                                        "TEXT9", "TEXT5", "IFMT1", "TEXT6"}))
        << r.output;
}

// Adding n clashing resources, extracting n or deleting one of n reads each file's headers a
// few times, not once for every number tried or every resource written.
TEST_F(ResboxTest, OperationsOnManyResourcesReadTheFilesOnce) {
    // Large enough to tell one pass over the headers from a pass for each resource, which would
    // take about 100 x 100 reads.
    constexpr uint32_t COUNT = 100;
    std::vector<Resource> texts;
    for (uint32_t n = 0; n < COUNT; ++n) {
        std::string data(1, 't');
        data += std::to_string(n);
        texts.push_back({"TEXT", n, data});
    }
    make_file("MAIN.RES", "main", texts);
    make_file("PIECE.RES", "piece", texts);
    struct Case {
        std::vector<std::string> args;
        const char* result;  // the file written
        uint32_t first;      // the numbers it then holds, in order
        uint32_t count;
    };
    // The order matters: the add and the extract need PIECE.RES with all its resources, so the
    // delete, which changes it, comes last. In the add all 100 numbers clash and move to 100 to
    // 199, so the result counts from 0 to 199 without a gap.
    const Case cases[] = {
        {{"main", "/A", "/Fpiece"}, "MAIN.RES", 0, 2 * COUNT},
        {{"piece", "/E", "/Fout"}, "OUT.RES", 0, COUNT},
        {{"piece", "/D", "/TTEXT", "/N0"}, "PIECE.RES", 1, COUNT - 1},
    };
    for (const Case& c : cases) {
        // The wrapper passes calls on to the real files and counts them. It is new for each case,
        // so that each count starts at zero.
        FaultyFiles counting(*tp.files);
        Platform p = platform();
        p.files = &counting;
        set_platform(p);
        Outcome r = run(c.args);
        // The plain files go back before the result is read, so that the reads of resources_of are
        // not counted and the platform does not keep a pointer to the wrapper past the end of this
        // pass.
        p.files = tp.files.get();
        set_platform(p);
        std::vector<Resource> now = resources_of(c.result);
        ASSERT_EQ(now.size(), c.count) << c.args[1] << ": " << r.output;
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(now[i].number, c.first + i) << c.args[1];
        }
        // The bound is 600 reads: a fixed number for each resource, with room for the few passes
        // an operation makes.
        EXPECT_LE(counting.calls(FileOperation::read), 6 * COUNT) << c.args[1];
    }
}

TEST_F(ResboxTest, AddReportsASecondFileItCannotOpen) {
    // Without /F the second name is empty, and adding the extension turns it into ".RES".
    Outcome r = run({"main", "/A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Error opening .RES\n");
    EXPECT_TRUE(resources_of("MAIN.RES").empty());
    // The empty list above would also be the result for a missing file; this check shows that
    // MAIN.RES was created, without resources, before the second file failed to open.
    EXPECT_TRUE(platform().files->exists("MAIN.RES"));
}

// Every error an operation reports ends the program with a failure status (1; 255 for a
// delete), so that a build never takes an incomplete file for a good one; a run that reports
// none ends with 0.
TEST_F(ResboxTest, AnOperationThatReportsAnErrorEndsWithAFailureStatus) {
    make_file("PIECE.RES", "piece", {{"TEXT", 1, "one"}, {"TEXT", 2, "two"}});
    make_file("CUT.RES", "cut", {{"TEXT", 1, "one"}, {"TEXT", 2, "two"}});
    std::string whole = tp.read_host_file("CUT.RES");
    // The header at the front still gives a count of 2, so the file opens and its first resource
    // is read; the walk breaks off when it comes to the second.
    tp.write_host_file("CUT.RES", whole.substr(0, whole.size() - 13));  // no second resource
    const std::string added_one =
        "Adding resource type:TEXT - number 000000001 - size 00003 bytes\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    // The cut file is met by all three operations that read it, and each keeps what it handled
    // before the break: one line listed, one resource added, one extracted. The last case writes
    // to OUT.RES again; it is created anew, so the count is 1 and not 2.
    const Case cases[] = {
        {{"main", "/A", "/Fmissing"}, 1, "Error opening MISSING.RES\n"},
        {{"piece", "/E", "/Fpiece"}, 1, "Error creating PIECE.RES\n"},
        {{"missing", "/E", "/Fout"}, 1, "Error opening MISSING.RES\n"},
        {{"cut", "/L"},
         1,
         "Description: cut\n2 resource(s)\n_____________________\n"
         "Rsrc 0000 - type:TEXT - nmbr:000000001 - 00003 bytes \nError reading CUT.RES\n"},
        {{"cut_main", "/A", "/Fcut"}, 1, added_one + "Error reading CUT.RES\n"},
        {{"cut", "/E", "/Fout"},
         1,
         "Extracting resource type:TEXT - number 000000001 - size 00003 bytes\n"
         "Error reading CUT.RES\n1 resource(s) extracted\n"},
        {{"good", "/A", "/Fpiece"},
         0,
         added_one + "Adding resource type:TEXT - number 000000002 - size 00003 bytes\n"},
        {{"piece", "/E", "/Fout", "/N2"},
         0,
         "Extracting resource type:TEXT - number 000000002 - size 00003 bytes\n"
         "1 resource(s) extracted\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.output, c.output) << c.args[0] << " " << c.args[1];
    }

    // A full disk: the add stops at the first resource that does not fit.
    make_file("FULL.RES", "full", {});
    const std::string before = tp.read_host_file("FULL.RES");
    FaultyFiles faulty(*tp.files);
    Platform p = platform();
    p.files = &faulty;
    set_platform(p);
    // FULL.RES was made while the disk still had room, so the run opens an existing file and the
    // first thing to fail is writing the resource.
    faulty.fill_disk_after(0);
    Outcome full = run({"full", "/A", "/Fpiece"});
    p.files = tp.files.get();
    set_platform(p);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "Error writing resource data\n");
    // The resource that did not fit must not show up in the file as an entry either.
    EXPECT_EQ(numbers_and_types(resources_of("FULL.RES")), std::vector<std::string>{});

    // A resource whose data finds no room in memory is passed over, and said to be.
    make_file("BIG.RES", "big", {{"TEXT", 1, "one"}, {"TEXT", 2, std::string(30000, 'b')}});
    // Leaves room for the 3 bytes of the first resource but not for the 30000 of the second. The
    // larger value is set again right after the run, before the checks.
    conventional_reset(16);
    Outcome big = run({"small", "/A", "/Fbig"});
    conventional_reset(560);
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.output, added_one + "Not enough memory for resource type:TEXT - number 2\n");
}

TEST_F(ResboxTest, ExtractSelectsByTypeAndNumber) {
    // IFMT 5 appears twice, to show that an extract takes every match and keeps duplicates with
    // their number, unlike an add, which renumbers them.
    make_file("ALL.RES", "all",
              {{"IFMT", 5, "a"}, {"TEXT", 5, "b"}, {"IFMT", 6, "c"}, {"IFMT", 5, "d"}});
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> extracted;
    };
    // A type or number that is not given does not filter. /N-1 wraps to RES_NO_NUMBER and so
    // selects the same as no /N at all.
    const Case cases[] = {
        {{"/TIFMT"}, {"IFMT5", "IFMT6", "IFMT5"}},
        {{"/TIFMT", "/N5"}, {"IFMT5", "IFMT5"}},
        {{"/N5"}, {"IFMT5", "TEXT5", "IFMT5"}},
        {{"/N-1"}, {"IFMT5", "TEXT5", "IFMT6", "IFMT5"}},
        {{}, {"IFMT5", "TEXT5", "IFMT6", "IFMT5"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"all", "/E"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0);
        // No /F is given, so the extract writes to a file named by the extension alone. Each case
        // creates it anew, and nothing of the case before remains.
        std::vector<std::string> got = numbers_and_types(resources_of(".RES"));
        const std::vector<std::string>& want = c.extracted;
        EXPECT_EQ(got, want) << (c.options.empty() ? "" : c.options[0]);
        // 24 is the length of this line with a count of one digit, which holds for all the cases
        // here.
        EXPECT_EQ(r.output.substr(r.output.size() - 24),
                  std::to_string(want.size()) + " resource(s) extracted\n");
    }
    Outcome one = run({"all", "/E", "/Fout", "/TTEXT"});
    EXPECT_EQ(one.output,
              "Extracting resource type:TEXT - number 000000005 - size 00001 bytes\n"
              "1 resource(s) extracted\n");
    uint16_t h = res_open("OUT.RES");
    ResFileHeader header;
    ASSERT_TRUE(res_read_header(&header, h));
    // The new file gets the extract's own description, not "all" from the source.
    EXPECT_STREQ(header.description, "Extracted resource");
    res_close(h);
}

// A file the user names to be created gets the letters typed (and the default extension in
// the name's case); existing files are found in any case; the messages name files in upper
// case.
TEST_F(ResboxTest, NewFilesKeepTheLettersTheyWereTypedIn) {
    make_file("PXR.RES", "all", {{"LJFT", 1, "font"}, {"TEXT", 2, "text"}});
    struct Case {
        std::vector<std::string> args;
        const char* created;
    };
    // A name typed all in lower case gets .res, and one with a capital in it gets .RES. The last
    // case creates its file through the resource path of an add instead of through /F.
    const Case cases[] = {
        {{"PXR.RES", "/E", "/TLJFT", "/N1", "/Ffont.res"}, "font.res"},
        {{"pxr", "/E", "/TTEXT", "/Ftexts"}, "texts.res"},
        {{"pxr.res", "/E", "/TTEXT", "/FMore"}, "More.RES"},
        {{"Mixed.Res", "/A", "/Fpxr"}, "Mixed.Res"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.created << ": " << r.output;
        EXPECT_TRUE(fs::exists(tp.host_path(c.created))) << c.created;
    }
    // The sort goes by byte value, so capitals come before small letters. PXR.RES is listed once:
    // opening it as "pxr" made no second file.
    EXPECT_EQ(host_names(), (std::vector<std::string>{"Mixed.Res", "More.RES", "PXR.RES",
                                                      "font.res", "texts.res"}));
    EXPECT_EQ(numbers_and_types(resources_of("FONT.RES")), (std::vector<std::string>{"LJFT1"}));
    EXPECT_EQ(run({"missing", "/L"}).output, "Error opening MISSING.RES\n");
}

// The source under any other name: the same name, "./", a path through a folder and "..", a
// symbolic link and a hard link. The refusal leaves it byte for byte.
TEST_F(ResboxTest, ExtractNeverTruncatesItsOwnSource) {
    make_file("ALL.RES", "all", {{"IFMT", 5, "a"}, {"TEXT", 1, "text"}});
    // Writing this file also makes the folder d, which the path d/../all has to pass through.
    tp.write_host_file("d/keep", "");
    fs::create_symlink("ALL.RES", tp.host_path("LINK.RES"));
    fs::create_hard_link(tp.host_path("ALL.RES"), tp.host_path("HARD.RES"));
    const std::string before = tp.read_host_file("ALL.RES");
    struct Case {
        const char* target;
        const char* shown;
    };
    // A comparison of names would catch only the first of these; the others reach the same file by
    // a different spelling or a link. The message shows the name as typed, completed and in upper
    // case, not the file it leads to.
    const Case cases[] = {
        {"/Fall.res", "ALL.RES"}, {"/F./all", "./ALL.RES"}, {"/Fd/../all", "D/../ALL.RES"},
        {"/Flink", "LINK.RES"},   {"/Fhard", "HARD.RES"},   {"/FC:\\ALL", "C:\\ALL.RES"},
    };
    for (const Case& c : cases) {
        Outcome r = run({"all", "/E", c.target});
        EXPECT_EQ(r.output, std::string("Error creating ") + c.shown + "\n") << c.target;
        // Checked after each case, since a truncated source would spoil the cases that follow.
        EXPECT_EQ(tp.read_host_file("ALL.RES"), before) << c.target;
    }
}

TEST_F(ResboxTest, DeleteLeavesACompactedFileUnderTheSameName) {
    make_file("THREE.RES", "three of them",
              {{"TEXT", 1, "one"}, {"TEXT", 3, "three"}, {"IFMT", 3, "module"}});
    // The file the delete should produce, built directly with the same description and without
    // TEXT 3.
    make_file("EXPECT.RES", "three of them", {{"TEXT", 1, "one"}, {"IFMT", 3, "module"}});
    Outcome r = run({"three", "/D", "/TTEXT", "/N3", "/Fignored"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Resource type:TEXT - number 3 deleted\n");
    // Equal bytes show more than equal resources: the count in the header is lowered and no gap is
    // left where the resource was. IFMT 3 stays although it has the same number, as the type must
    // match too.
    EXPECT_EQ(tp.read_host_file("THREE.RES"), tp.read_host_file("EXPECT.RES"));
    EXPECT_EQ(host_names(), (std::vector<std::string>{"EXPECT.RES", "THREE.RES"}))
        << "no copy is left behind";
}

TEST_F(ResboxTest, DeleteOfAnAbsentResourceLeavesTheFileAlone) {
    make_file("ONE.RES", "one", {{"TEXT", 1, "one"}});
    std::string before = tp.read_host_file("ONE.RES");
    Outcome r = run({"one", "/D", "/TTEXT", "/N2"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "Resource type:TEXT - number 2 not found\n");
    EXPECT_EQ(tp.read_host_file("ONE.RES"), before);
    // The search comes before the copy is made, so a resource that is not found leaves no new file
    // behind.
    EXPECT_EQ(host_names(), (std::vector<std::string>{"ONE.RES"}));
}

TEST_F(ResboxTest, DeleteNeedsATypeANumberAndAFile) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    // ONE.RES does not exist. The first three cases complain about the number or the type instead,
    // which shows that both are checked before the file is opened.
    const Case cases[] = {
        {{"one", "/D", "/TTEXT"}, 255, "Bad resource number\n"},
        {{"one", "/D", "/TTEXT", "/N-1"}, 255, "Bad resource number\n"},
        {{"one", "/D", "/N1"}, 255, "Bad resource type\n"},
        {{"missing", "/D", "/TTEXT", "/N1"}, 255, "Error opening MISSING.RES\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.output;
        EXPECT_EQ(r.output, c.output);
    }
}

// A copy planted as a link under the old temporary name, a resource file reached through a
// link, through ".." and in a folder whose name holds a dot: the copy goes beside the file
// itself and never through a link; the file keeps its mode.
TEST_F(ResboxTest, DeleteReplacesTheFileItselfAndNothingElse) {
    struct Case {
        const char* what;
        const char* current;  // folder to run in
        const char* argument;
    };
    // In the last case the only dot after the .. belongs to the folder v1.0, so the name p still
    // needs its extension; the run starts in d, so the path also leaves the current folder.
    const Case cases[] = {
        {"a link planted at P.$$$", "", "p"},
        {"through a symbolic link", "", "link"},
        {"by a path through ..", "d", "..\\v1.0\\p"},
    };
    for (const Case& c : cases) {
        // Each case changes a file, so each gets a drive of its own. From here the platform in use
        // is the new one, and make_file writes to its drive.
        TestPlatform fresh;
        fresh.write_host_file("d/keep", "");
        fresh.write_host_file("victim", "the user's own file");
        make_file("P.RES", "pack", {{"TEXT", 1, "one"}, {"TEXT", 2, "two"}});
        fs::create_directories(fresh.host_path("v1.0"));
        fs::copy_file(fresh.host_path("P.RES"), fresh.host_path("v1.0/P.RES"));
        // A mode that differs from the usual defaults, so that a replacement made with default
        // permissions would be noticed.
        fs::permissions(fresh.host_path("P.RES"), fs::perms(0640));
        fs::permissions(fresh.host_path("v1.0/P.RES"), fs::perms(0640));
        fs::create_symlink("victim", fresh.host_path("P.$$$"));
        fs::create_symlink("P.RES", fresh.host_path("LINK.RES"));
        // With an empty folder name the run stays in the root, and the result of the call does not
        // matter.
        ASSERT_TRUE(platform().files->change_directory(c.current).ok || c.current[0] == 0);
        tp.system.stdout_text.clear();
        fresh.system.stdout_text.clear();
        // Called directly, as the fixture's run() would look for the output in tp and not in the
        // new platform.
        EXPECT_EQ(resbox_run({c.argument, "/D", "/TTEXT", "/N1"}), 0) << c.what;
        EXPECT_EQ(fresh.system.stdout_text.substr(BANNER.size()),
                  "Resource type:TEXT - number 1 deleted\n")
            << c.what;
        // Back to the root, since the names used below are relative to it.
        ASSERT_TRUE(platform().files->change_directory("\\").ok);
        // Both files hold the same two resources, so it has to be said which one the argument
        // means: the copy in v1.0 for the path through .., and P.RES in the root for the other two
        // cases, the link included.
        const char* changed =
            std::string(c.argument).find("v1.0") != std::string::npos ? "V1.0\\P.RES" : "P.RES";
        const char* untouched = changed[0] == 'P' ? "V1.0\\P.RES" : "P.RES";
        EXPECT_EQ(numbers_and_types(resources_of(changed)), (std::vector<std::string>{"TEXT2"}))
            << c.what;
        EXPECT_EQ(resources_of(untouched).size(), 2u) << c.what;
        EXPECT_EQ(fresh.read_host_file("victim"), "the user's own file") << c.what;
        // The replacement must land on P.RES, the target of the link. Had it taken the place of
        // the link itself, LINK.RES would now be a regular file.
        EXPECT_TRUE(fs::is_symlink(fresh.host_path("LINK.RES"))) << c.what;
        EXPECT_TRUE(fs::is_symlink(fresh.host_path("P.$$$"))) << c.what;
        for (const char* file : {"P.RES", "v1.0/P.RES"}) {
            EXPECT_EQ(fs::status(fresh.host_path(file)).permissions() & fs::perms::all,
                      fs::perms(0640))
                << c.what << ": " << file;
        }
        EXPECT_EQ(names_in(fresh, "v1.0"), (std::vector<std::string>{"P.RES"})) << c.what;
        EXPECT_EQ(names_in(fresh, "d"), (std::vector<std::string>{"keep"})) << c.what;
        // The full list shows that no temporary copy is left over, and that the planted link was
        // neither removed nor used.
        EXPECT_EQ(names_in(fresh, ""),
                  (std::vector<std::string>{"LINK.RES", "P.$$$", "P.RES", "d", "v1.0", "victim"}))
            << c.what;
    }
}

// The copy cannot be made, completed or put in the file's place: the file is left as it was,
// and said to be.
TEST_F(ResboxTest, DeleteReportsWhatBecameOfTheFile) {
    // Three resources, so that after TEXT 1 is left out the copy has two to receive and can fail
    // between them.
    make_file("TWO.RES", "two", {{"TEXT", 1, "one"}, {"TEXT", 2, "two"}, {"TEXT", 3, "333"}});
    const std::string before = tp.read_host_file("TWO.RES");
    FaultyFiles faulty(*tp.files);
    Platform p = platform();
    p.files = &faulty;
    set_platform(p);
    // The first file the run creates is the copy, so the delete ends before anything is written.
    faulty.fail_call(FileOperation::create, 1);
    Outcome no_copy = run({"two", "/D", "/TTEXT", "/N1"});
    // Here the copy is complete and only the last step, putting it in the file's place, fails.
    faulty.fail_call(FileOperation::replace, 1);
    Outcome not_replaced = run({"two", "/D", "/TTEXT", "/N1"});
    // Writes: the copy's header, the first kept resource (entry header, data, file header),
    // then the second one's entry header and data.
    faulty.fail_call(FileOperation::write, 6);
    // The sixth write is the data of TEXT 3, at a point where TEXT 2 is already whole in the copy.
    // The failed write reports itself, and the delete then adds what became of the file, hence two
    // lines of output.
    Outcome incomplete = run({"two", "/D", "/TTEXT", "/N1"});
    p.files = tp.files.get();
    set_platform(p);

    EXPECT_EQ(no_copy.status, 255);
    EXPECT_EQ(no_copy.output, "Error creating a copy of TWO.RES\n");
    EXPECT_EQ(not_replaced.status, 255);
    EXPECT_EQ(not_replaced.output, "Error writing TWO.RES - the file is unchanged\n");
    EXPECT_EQ(incomplete.status, 255);
    EXPECT_EQ(incomplete.output,
              "Error writing resource data\nError reading TWO.RES - the file is unchanged\n");
    // Each run needs the file as the one before left it, so one comparison at the end covers all
    // three failures.
    EXPECT_EQ(tp.read_host_file("TWO.RES"), before);
    EXPECT_EQ(host_names(), (std::vector<std::string>{"TWO.RES"}));
}

TEST(ResboxOptions, NumbersAfterN) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // "4294967297" is 2^32 + 1 and wraps to 1. Reading stops at the first character that is not a
    // digit, so "12x" gives 12 and "abc" gives 0, and leading zeros do not make a number octal.
    const Case cases[] = {
        {"70000", 70000}, {"-1", RES_NO_NUMBER}, {"", 0},           {"abc", 0}, {"+5", 5},
        {"12x", 12},      {"-2", 0xFFFFFFFEu},   {"4294967297", 1}, {"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_resource_number(c.text), c.value) << c.text;
    }
}

TEST(ResboxOptions, NamesGetAnExtensionAndKeepTheirLetters) {
    struct Case {
        const char* name;
        const char* normalised;
        const char* shown;
    };
    // The dot in dir.x belongs to a folder and does not count as an extension. A drive without a
    // separator, as in c:foo, is left out of the base name. "9" has no letters and so is not taken
    // as typed in lower case.
    const Case cases[] = {
        {"foo", "foo.res", "FOO.RES"},
        {"Foo", "Foo.RES", "FOO.RES"},
        {"FOO", "FOO.RES", "FOO.RES"},
        {"foo.bin", "foo.bin", "FOO.BIN"},
        {"c:\\dir.x\\foo", "c:\\dir.x\\foo.res", "C:\\DIR.X\\FOO.RES"},
        {"c:foo", "c:foo.res", "C:FOO.RES"},
        {"sub/pxr.res", "sub/pxr.res", "SUB/PXR.RES"},
        {"x/9", "x/9.RES", "X/9.RES"},
        {"", ".RES", ".RES"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise_res_name(c.name), c.normalised) << c.name;
        EXPECT_EQ(shown_res_name(normalise_res_name(c.name)), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace pxr

#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Reads the time of the folder itself, which the host moves when entries are created, removed or
// renamed.
fs::file_time_type modified_time(const std::string& folder) {
    return fs::last_write_time(folder);
}

// Must be called after the last change to the folder, since a later change would move the time
// again.
void set_modified_time(const std::string& folder, fs::file_time_type when) {
    fs::last_write_time(folder, when);
}

// Opening every file of a folder as printing a tagged list does: one listing, then one
// resolution per file. The folder is read for the listing only.
TEST(HostNames, ResolvingTheFilesOfAListingReadsTheFolderOnce) {
    TestPlatform tp;
    for (int i = 0; i < 40; ++i) {
        tp.write_host_file("IMG_" + std::to_string(1000 + i) + ".JPG", "");
        // These names are too long for 8.3 and need made-up aliases, while the IMG_1000.JPG kind
        // fits as it is, so both sorts are resolved below.
        tp.write_host_file("IMG_20240101_" + std::to_string(120000 + i) + ".jpg", "");
    }
    HostNames names;
    std::vector<DosNameEntry> listed = names.list(tp.root());
    ASSERT_EQ(listed.size(), 80u);
    for (const DosNameEntry& entry : listed) {
        EXPECT_EQ(names.match_component(tp.root(), entry.dos_name), entry.host_name)
            << entry.dos_name;
        EXPECT_EQ(names.short_name_of(tp.root(), entry.host_name), entry.dos_name);
    }
    // The 80 lookups in each direction are answered from the table that list() made, each
    // confirmed by a check on the single entry.
    EXPECT_EQ(names.folder_reads(), 1u);
    EXPECT_EQ(names.match_component(tp.root(), "IMG_1000.JPG"), "IMG_1000.JPG");
    tp.write_host_file("NEW.JPG", "");
    // A whole second is added so that the result does not depend on how fine the host's clock is.
    set_modified_time(tp.root(), modified_time(tp.root()) + std::chrono::seconds(1));
    EXPECT_EQ(names.match_component(tp.root(), "IMG_1000.JPG"), "IMG_1000.JPG");
    EXPECT_EQ(names.folder_reads(), 2u) << "a folder that changed is read again";
}

// The folder changes from the shell between two resolutions. Each case runs twice: with the
// folder's modification time moved, and with it put back as it was (a change made within one
// tick of the clock); both give what a fresh read of the folder gives.
TEST(HostNames, ChangesBetweenResolutionsAnswerAsAFreshRead) {
    enum Action { create, remove, rename_to };
    struct Change {
        Action action;
        const char* name;
        const char* new_name;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::vector<std::pair<const char*, const char*>> resolved;     // component, host name
        std::vector<std::pair<const char*, const char*>> short_names;  // host name, short
    };
    const Case cases[] = {
        {"a file created",
         {{create, "new.jpg", ""}},
         {{"NEW.JPG", "new.jpg"}, {"new.jpg", "new.jpg"}},
         {{"new.jpg", "NEW.JPG"}}},
        {"a file created that needs an alias",
         {{create, "Holiday photo 0.png", ""}},
         {{"HOLIDA~3.PNG", "Holiday photo 0.png"}, {"HOLIDA~1.PNG", "Holiday photo 1.png"}},
         {{"Holiday photo 0.png", "HOLIDA~3.PNG"}}},
        {"a file deleted",
         {{remove, "Holiday photo 1.png", ""}},
         {{"HOLIDA~1.PNG", ""}, {"HOLIDA~2.PNG", "Holiday photo 2.png"}},
         {{"Holiday photo 1.png", ""}}},
        // The alias of a file that has gone names nothing, not even a host file spelt like it.
        {"a file deleted and a host file named like its alias created",
         {{remove, "Holiday photo 1.png", ""}, {create, "HOLIDA~1.PNG", ""}},
         {{"HOLIDA~1.PNG", ""}, {"HOLIDA~2.PNG", "Holiday photo 2.png"}},
         {{"HOLIDA~1.PNG", "HOLIDA~3.PNG"}}},
        {"a host file named like a held alias created",
         {{create, "HOLIDA~2.PNG", ""}},
         {{"HOLIDA~2.PNG", "Holiday photo 2.png"}},
         {{"HOLIDA~2.PNG", "HOLIDA~3.PNG"}}},
        {"a file renamed",
         {{rename_to, "photo.jpg", "picture.jpg"}},
         {{"PHOTO.JPG", ""}, {"PICTURE.JPG", "picture.jpg"}, {"photo.jpg", ""}},
         {{"photo.jpg", ""}, {"picture.jpg", "PICTURE.JPG"}}},
        {"a file renamed to a name that needs an alias",
         {{rename_to, "Holiday photo 2.png", "Holiday photo 9.png"}},
         {{"HOLIDA~2.PNG", ""}, {"HOLIDA~3.PNG", "Holiday photo 9.png"}},
         {}},
        {"the upper-case twin of a name created",
         {{create, "PHOTO.JPG", ""}},
         {{"PHOTO.JPG", "photo.jpg"}, {"PHOTO~1.JPG", "PHOTO.JPG"}},
         {{"PHOTO.JPG", "PHOTO~1.JPG"}}},
        {"a file deleted and its name come back in another case",
         {{remove, "photo.jpg", ""}, {create, "Photo.jpg", ""}},
         {{"photo.jpg", "Photo.jpg"}, {"PHOTO.JPG", "Photo.jpg"}},
         {}},
    };
    for (const Case& c : cases) {
        for (bool same_tick : {false, true}) {
            std::string what = std::string(c.what) + (same_tick ? ", same tick" : "");
            TestPlatform tp;
            for (const char* name : {"Holiday photo 1.png", "Holiday photo 2.png", "photo.jpg"}) {
                tp.write_host_file(name, "");
            }
            HostNames names;
            ASSERT_EQ(names.list(tp.root()).size(), 3u);
            ASSERT_EQ(names.match_component(tp.root(), "HOLIDA~2.PNG"), "Holiday photo 2.png");
            fs::file_time_type before = modified_time(tp.root());
            for (const Change& change : c.changes) {
                if (change.action == create) {
                    tp.write_host_file(change.name, "");
                } else if (change.action == remove) {
                    fs::remove(tp.host_path(change.name));
                } else {
                    fs::rename(tp.host_path(change.name), tp.host_path(change.new_name));
                }
            }
            set_modified_time(tp.root(), before + std::chrono::seconds(same_tick ? 0 : 1));
            for (const auto& [component, host_name] : c.resolved) {
                EXPECT_EQ(names.match_component(tp.root(), component), host_name)
                    << what << ": " << component;
            }
            for (const auto& [host_name, short_name] : c.short_names) {
                EXPECT_EQ(names.short_name_of(tp.root(), host_name), short_name)
                    << what << ": " << host_name;
            }
        }
    }
}

// An upper-case host name whose own short name went to another entry, and that entry coming
// back within one tick: the short name names the returning entry, as a fresh read says.
TEST(HostNames, AShortNameThatComesBackWinsOverTheHostNameItSpells) {
    for (bool same_tick : {false, true}) {
        TestPlatform tp;
        tp.write_host_file("photo.jpg", "");
        HostNames names;
        names.list(tp.root());
        tp.write_host_file("PHOTO.JPG", "");
        // photo.jpg was listed first and holds PHOTO.JPG, so the newcomer has to take an alias
        // although its own name would fit.
        ASSERT_EQ(names.short_name_of(tp.root(), "PHOTO.JPG"), "PHOTO~1.JPG");
        fs::remove(tp.host_path("photo.jpg"));
        // Brings the table up to date with PHOTO.JPG as the only entry, so that the return of
        // photo.jpg is a change it has not seen.
        ASSERT_EQ(names.list(tp.root()).size(), 1u);
        fs::file_time_type before = modified_time(tp.root());
        tp.write_host_file("photo.jpg", "");
        set_modified_time(tp.root(), before + std::chrono::seconds(same_tick ? 0 : 1));
        // A file spelled exactly PHOTO.JPG exists, yet the upper-case component has to be taken as
        // the short name of photo.jpg.
        EXPECT_EQ(names.match_component(tp.root(), "PHOTO.JPG"), "photo.jpg") << same_tick;
        // The other file is still reachable, through the alias it was given earlier.
        EXPECT_EQ(names.match_component(tp.root(), "PHOTO~1.JPG"), "PHOTO.JPG") << same_tick;
    }
}

}  // namespace
}  // namespace pxr

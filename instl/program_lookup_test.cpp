#include "instl/program_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "instl/block_fields.h"

namespace pxr::instl {
namespace {

TEST(ProgramLookup, HostFoldersInTheBlocksForm) {
    struct Case {
        std::string host_folder;
        std::string stored;  // "" when refused
    };
    const std::string longest = "/" + std::string(PATH_SIZE - 5, 'a');  // C: + it + \ = 80
    const Case cases[] = {
        {"/usr/share/pixorel", "C:\\USR\\SHARE\\PIXOREL\\"},
        {"/opt/Pixorel Data/", "C:\\OPT\\PIXOREL DATA\\"},
        {"/", "C:\\"},
        {"share/pixorel", ""},  // relative: not a place PXR can find from any folder
        {"", ""},
        {longest, "C:\\" + std::string(PATH_SIZE - 5, 'A') + "\\"},
        {longest + "b", ""},  // one more does not fit the block with its zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stored_folder_form(c.host_folder), c.stored) << c.host_folder;
    }
    EXPECT_EQ(dos_path_on_drive_c("/usr/bin/PXR"), "C:\\usr\\bin\\PXR");
    EXPECT_EQ(dos_path_on_drive_c("bin/PXR"), "bin\\PXR");
}

}  // namespace
}  // namespace pxr::instl

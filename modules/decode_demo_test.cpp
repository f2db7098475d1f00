// The sample pictures of `make run` decode with the module for their extension, and the one
// that is cut short on purpose is a file error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;
namespace fs = std::filesystem;

const char* module_for(const std::string& extension) {
    if (extension == ".JPG" || extension == ".JPE") {
        return "JPEG";
    }
    if (extension == ".TIF") {
        return "TIFF";
    }
    if (extension == ".PBM" || extension == ".PGM" || extension == ".PPM") {
        return "PNM";
    }
    static std::string id;
    id = extension.substr(1);
    return id.c_str();
}

TEST(DemoImages, EveryOneDecodes) {
    TestPlatform tp;
    int seen = 0;
    for (const auto& e : fs::directory_iterator(std::string(PXR_SOURCE_DIR) + "/demo/images")) {
        std::string name = e.path().filename().string();
        if (name == "SOURCES.md") {
            continue;  // where the pictures come from
        }
        fs::copy_file(e.path(), tp.host_path(name));
        Decoded d = decode_with(module_for(e.path().extension().string()), name.c_str());
        ++seen;
        if (name == "BROKEN.GIF") {
            EXPECT_EQ(d.query_result, 0) << name;
            EXPECT_EQ(d.read_result, RESULT_FILE_ERROR) << name;
            continue;
        }
        EXPECT_EQ(d.read_result, RESULT_OK) << name;
        EXPECT_EQ(d.lines.size(), d.info.height) << name;
    }
    EXPECT_GE(seen, 12);
}

}  // namespace
}  // namespace pxr

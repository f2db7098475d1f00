// RESBOX over a damaged resource file: list, extract and delete report and end; nothing
// crashes, a far block is never kept, and what extract writes is a resource file.
#include <string>
#include <vector>

#include "resbox/resbox.h"
#include "tests/fuzz/fuzz_files.h"

using namespace pxr;
using namespace pxr::fuzzing;

namespace {

void run(std::vector<std::string> args) {
    try {
        resbox_run(std::move(args));
    } catch (const ProgramExit&) {
    }
    fuzz_platform().system.stdout_text.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform();
    uint32_t free_before = far_free_bytes();
    write_input("DAMAGED.RES", data, size);
    run({"damaged", "/L"});
    run({"damaged", "/E", "/Fout"});
    uint16_t out = res_open("OUT.RES");
    if (out != 0) {
        require(walk(out) >= 0);
        res_close(out);
    }
    run({"damaged", "/E", "/TTEXT", "/Fout"});
    run({"damaged", "/D", "/TTEXT", "/N1"});
    require(far_free_bytes() == free_before);
    return 0;
}

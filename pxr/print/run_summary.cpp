#include "pxr/print/run_summary.h"

#include "platform/platform.h"
#include "pxr/print/print_run.h"
#include "pxr/print/printer_failure.h"

namespace pxr {

namespace {

std::string counted(unsigned count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string run_summary_text(const PrintRun& run) {
    const PageState& page = run.page;
    if (page.images_printed == 0) {
        return std::string();
    }
    std::string head = counted(page.images_printed, "picture", "pictures") + " on " +
                       counted(page.pages_printed, "page", "pages") + " sent to ";
    return with_destination(head, platform().printer->destination_name(run.port.number));
}

}  // namespace pxr

/*
 * Takes the settings of a print run from the configuration, the paper, the look and the
 * environment, and resets a PrintRun to them. The settings are copied, so a later change of
 * config() has no effect on a run already begun. The read-ahead in force is ended before the state
 * around it is replaced.
 */
#include "pxr/print/print_run.h"

#include <cctype>
#include <string>

#include "pxr/print/page_layout.h"
#include "pxr/print/printer_language.h"
#include "pxr/print/read_ahead_plan.h"
#include "pxr/services/config.h"

namespace pxr {

namespace {

bool labels_are_dos(std::string value) {
    // The cast keeps std::tolower defined for bytes above 127, where char may be negative.
    for (char& c : value) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return value == "dos";
}

}  // namespace

PrintRun::PrintRun() = default;

PrintRun::~PrintRun() {
    read_ahead_end(*this);
}

RunSettings settings_now() {
    const ConfigBlock& cfg = config();
    RunSettings s;
    s.printer_type = cfg.printer_type;
    s.printer_port = cfg.printer_port;
    s.dither_method = cfg.dither_method;
    s.orientation = cfg.orientation;
    s.fit_to_frame = cfg.fit_to_frame;
    s.detailed_names = cfg.detailed_names;
    s.page_numbers = cfg.page_numbers;
    s.eject_delay = cfg.eject_delay;
    s.paper = paper_size();
    s.look = look_now();
    std::string labels;
    if (platform().system->get_env("PXR_LABELS", &labels) && labels_are_dos(labels)) {
        s.labels = LABELS_DOS;
    }
    return s;
}

void begin_run(PrintRun& run, const RunSettings& settings) {
    read_ahead_end(run);  // what it did stays in read_ahead_last
    run.settings = settings;
    run.language = &printer_language(settings.printer_type);
    run.page = PageState{};
    run.port = PrinterPort{};
    run.port.number = settings.printer_port;
    run.postscript = PostScriptDocument{};
    run.laserjet = LaserJetPage{};
    run.image = ImageState{};
    run.tally = RunTally{};
    // Both fill in run.page, so they must come after its reset above.
    set_frame_size(run);
    layout_frames(run);
}

}  // namespace pxr

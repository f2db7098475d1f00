/*
 * Settles the options that need neither screen nor resources, and words the program's complaints.
 * apply_long_options sorts the arguments into one of four outcomes: it returns when there is
 * nothing for it, prints a text and ends with status 0, or hands an unknown option to usage_error.
 * usage_error builds on complain, which only writes its line and returns. pxr_main calls
 * apply_long_options before it reads the print request, and uses usage_error itself when that
 * request is wrong.
 */
#include "pxr/startup/long_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/long_options.h"
#include "platform/platform.h"
#include "pxr/services/program_exit.h"
#include "pxr/startup/print_request.h"

namespace pxr {

namespace {

// One literal, joined by the compiler from its lines, so each line needs its own \n. The switches
// listed are those of the table in command_line.cpp, and a switch added there needs a line here.
// The summary printed for "?" is a separate text in the message table and does not change with
// this one.
const char* const USAGE =
    "Usage: PXR [/SWITCH]...\n"
    "       PXR --print [--output=DEST] [/SWITCH]... FILE...\n"
    "       PXR \"?\"\n"
    "       PXR --help | --version\n"
    "\n"
    "Pixorel prints catalogues of image files: contact sheets of reduced pictures,\n"
    "each in a ruled frame with its name, as LaserJet PCL or PostScript. PXR shows a\n"
    "full-screen file selector (it needs a terminal of at least 80 x 25): tag files\n"
    "with T (all with A) and press F1 to print them; F2 catalogues a pile of\n"
    "removable disks; ? lists the keys. With --print it prints the files named\n"
    "instead, as one catalogue, without the selector or a terminal.\n"
    "\n"
    "Switches change the settings stored in PXR for one run (case does not matter,\n"
    "the later of two wins, unknown ones are ignored):\n"
    "  /LP1 /LP2 /LP3   print on port LPT1, LPT2 or LPT3\n"
    "  /PSC  /HLJ       PostScript printer / LaserJet Plus printer\n"
    "  /POR  /LAN       portrait / landscape orientation\n"
    "  /FIT             fit each picture in its frame\n"
    "  /DTY  /DTN       detailed / simple file names on the labels\n"
    "  /BYR  /DIF       Bayer dither / error diffused dither\n"
    "  /HFT             PostScript halftones (the printer's own screening)\n"
    "  /VIR             virtual memory (a temporary file)\n"
    "  /EMS  /XMS       expanded / extended memory\n"
    "  /EMV  /XMV       expanded or virtual / extended or virtual memory\n"
    "  /PGY  /PGN       page numbers / no page numbers\n"
    "  /BWD  /BPN       beep / no beep when done in floppy mode\n"
    "  /MON             monochrome screen colours\n"
    "  /ARE             smooth scaling: each dot the mean of the pixels under it\n"
    "  /CEN             each picture centred in its frame\n"
    "  /NEU             neutral tone: grey levels as they are, for PDFs and screens\n"
    "  /COL             colour pictures in colour (PostScript)\n"
    "  /PHO             the photo look: the four above\n"
    "  \"?\"              the summary of the switches (quote it for the shell)\n"
    "\n"
    "Options:\n"
    "  -h, --help       this text\n"
    "  --version        the program's name and version\n"
    "  --print FILE...  print the files (host paths, in this order) as one\n"
    "                   catalogue, as F1 prints them tagged in their folders, and\n"
    "                   each file's result on standard error; exit status 0 when\n"
    "                   all printed, 1 when any did not (they are named), 2 for a\n"
    "                   usage error. A switch is / and letters or digits only;\n"
    "                   after -- every argument is a file\n"
    "  --output=DEST    with --print: the pages go to DEST instead of the printer\n"
    "                   port's destination: a file, |command, or - (standard output)\n"
    "\n"
    "Host settings (environment variables):\n"
    "  PXR_LPT1..PXR_LPT3  printer destination: a file or device path, or |command\n"
    "                      (unset: LPTn.PRN in the folder PXR was started in)\n"
    "  PXR_PAPER        a4 or letter (unset: PAPERSIZE, the file PAPERCONF names or\n"
    "                   /etc/papersize, else letter)\n"
    "  PXR_LABELS       dos: labels name the 8.3 name and the DOS folder (unset: the\n"
    "                   host's file name and folder)\n"
    "  PXR_THREADS      threads that decode pictures (unset: the processors)\n"
    "  PXR_MEMORY_MB    memory in MiB that decoding ahead may fill (unset: 512, or an\n"
    "                   eighth of the machine's memory when that is less)\n"
    "  PXR_EXIF         0 prints photographs as stored instead of upright\n"
    "  PXR_LOOK         photo: the photo look (as /PHO); each part on its own:\n"
    "  PXR_SCALE        area (as /ARE) or exact (one image pixel a dot)\n"
    "  PXR_CENTRE       1 (as /CEN) or 0\n"
    "  PXR_TONE         neutral (as /NEU) or printer (the printer's tone tables)\n"
    "  PXR_COLOUR       1 (as /COL) or 0\n"
    "  PXR_DRIVES       further drive letters, e.g. A=/media/usb;D=/srv/pictures\n"
    "  PXR_CONV_KB      conventional memory in KB (unset: 560)\n"
    "  PXR_EMS_KB       expanded memory in KB, 0 for none (unset: 8192)\n"
    "  PXR_XMS_KB       extended memory in KB, 0 for none (unset: 8192)\n"
    "  PXR_MONO         1 for a monochrome screen\n"
    "  TEMP             folder of the temporary image file (unset: TMPDIR, else /tmp)\n"
    "  COMSPEC          the shell that S starts (unset: SHELL)\n"
    "\n"
    "PXRINSTL changes the stored settings. See pxr(1).\n";

// Goes through the platform layer, so a test platform can collect the output. No line end is
// added; the text must bring its own.
void write_out(const std::string& text) {
    platform().system->write_stdout(text.data(), text.size());
}

}  // namespace

// Joins the line first and writes it with one call, so prefix, text and line end go out together.
// The program goes on afterwards; usage_error is the variant that ends it.
void complain(const std::string& text) {
    std::string line = "PXR: " + text + "\n";
    platform().system->write_stderr(line.data(), line.size());
}

// Takes the bare reason, without prefix or full stop: "unknown option --foo" comes out as "PXR:
// unknown option --foo (PXR --help lists the options)". The line must be written before
// end_program, which does not come back.
void usage_error(const std::string& error) {
    complain(error + " (PXR --help lists the options)");
    end_program(USAGE_ERROR_STATUS);
}

// Points to static text, so the caller must not free it and may keep the pointer.
const char* pxr_usage_text() {
    return USAGE;
}

// A plain return means that start-up may go on; every other outcome ends the program here. Because
// this runs before the terminal check and the loading of PXR.RES, --help works without either.
void apply_long_options(int argc, char** argv) {
    std::string unknown;
    // The options of --print are left to read_print_request, which pxr_main calls next, so they
    // must not be judged here as unknown. The vector has to outlive the search, which works on its
    // array of pointers.
    std::vector<char*> arguments = arguments_without_print_options(argc, argv);
    switch (find_long_option(static_cast<int>(arguments.size()), arguments.data(), &unknown)) {
        // The usual case, with only switches, files or print options given: nothing is written and
        // pxr_main continues.
        case LongOption::none:
            return;
        // No break is needed after this case or the next, since end_program does not return.
        case LongOption::help:
            write_out(USAGE);
            end_program(0);
        case LongOption::version:
            write_out(version_line("PXR"));
            end_program(0);
        // Leaves the switch for the usage_error call below, the only way to reach it among the
        // four listed values. unknown then holds the text that the message names.
        case LongOption::unknown:
            break;
    }
    usage_error("unknown option " + unknown);
}

}  // namespace pxr

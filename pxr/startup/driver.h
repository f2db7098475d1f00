// The PXR program driver: start-up, exit screen, fatal exit.
#pragma once

namespace pxr {

extern char start_directory[81];
extern char pattern_list[128];

int pxr_main(int argc, char** argv);  // never returns normally
void exit_screen();
[[noreturn]] void fatal_exit(const char* message);

}  // namespace pxr

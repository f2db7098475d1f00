// The resource mover: lists, adds, extracts and deletes resources of resource files.
#pragma once

#include <string>
#include <vector>

namespace pxr {

int resbox_main(int argc, char** argv);  // returns the exit status

// Runs with these arguments after the program name; returns the exit status.
int resbox_run(std::vector<std::string> args);

}  // namespace pxr

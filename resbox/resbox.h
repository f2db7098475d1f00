// The resource mover: lists, adds, extracts and deletes resources of resource files.
#pragma once

namespace pxr {

int resbox_main(int argc, char** argv);  // returns the exit status

}  // namespace pxr

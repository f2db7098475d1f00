// The PXR program driver: the start-up steps in their order, the selector, the exit screen.
#pragma once

namespace pxr {

int pxr_main(int argc, char** argv);  // never returns normally

}  // namespace pxr

// How the pictures of a catalogue look. By default as the printer's tables and the frame's
// corner make them; the photo look (for PDFs, screens and photographs) smooths reductions,
// centres each picture in its frame, leaves the grey levels as they are and prints colour on
// PostScript. Each part is a host setting and a switch of the command line. Main thread only.
#pragma once

#include <string>

namespace pxr {

struct PictureLook {
    bool area_scaling = false;  // reduction averages the pixels under a frame pixel
    bool centred = false;       // the picture centred in its frame, both ways
    bool neutral_tone = false;  // grey levels go out unchanged, no tone table
    bool colour = false;        // colour pictures as RGB samples on PostScript
};

// What the host settings ask for: PXR_LOOK=photo turns every part on; PXR_SCALE (area,
// exact), PXR_CENTRE (1, 0), PXR_TONE (neutral, printer) and PXR_COLOUR (1, 0) set one part
// each, over PXR_LOOK. Case does not matter; any other value leaves its part as it was.
PictureLook look_from_environment();

// The parts turned on by the command line's switches for this run.
PictureLook& look_switches();

// The look in force now: the host settings, with the parts the switches turned on.
PictureLook look_now();

}  // namespace pxr

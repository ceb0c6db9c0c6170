#pragma once

#include "RecordingCanvas.h"

namespace paydesk::test {

// A recording canvas at 10 dots per mm: every millimetre position maps to a
// whole number of pixels, so listings compare exactly.
inline report::RecordingCanvas wholeMmCanvas() {
    report::RecordingCanvas c;
    c.state().dotsPerMmX = c.state().dotsPerMmY = 10.0;
    c.state().thinLine = 1;
    c.state().thickLine = 2;
    return c;
}

} // namespace paydesk::test

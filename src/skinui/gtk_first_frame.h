#pragma once

namespace skinui {

// For benchmarks: when the environment variable TARVO_FIRST_FRAME_FILE names
// a file (or a FIFO), the first frame that paints a whole top-level window is
// reported there as one line, the CLOCK_MONOTONIC time in nanoseconds once the
// frame has been drawn and the X server has taken it in. Call before the
// window is shown; does nothing without the variable. Only GTK is needed, so
// a bare GTK program can report its first frame the same way.
void ReportFirstFrameIfAsked();

}  // namespace skinui

#pragma once

namespace platform {

// Whether the process's standard output is a terminal (a console on Windows)
// rather than a file or a pipe.
bool StandardOutputIsTerminal();

}  // namespace platform

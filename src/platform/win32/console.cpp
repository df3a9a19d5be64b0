/*
 * Tells whether standard output is a console; GetConsoleMode fails for redirected files and pipes.
 */
#include "platform/console.h"

#include <windows.h>

namespace platform {

bool StandardOutputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace platform

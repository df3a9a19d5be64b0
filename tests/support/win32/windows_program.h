#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/run_process.h"

// Windows programs started by the test helpers.
namespace testsupport::win32 {

// Starts argv[0] with the arguments joined by the C runtime's quoting rules,
// the options' environment and working folder, and the three handles as its
// standard input, output and error (only they are inherited). Returns the
// process handle; throws when it cannot start.
HANDLE StartWindowsProgram(const std::vector<std::string>& argv, const ProcessOptions& options,
                           HANDLE input, HANDLE output, HANDLE error);

// A file opened for writing (created or cut), its handle inheritable.
HANDLE CreateInheritableFile(const std::wstring& path, bool write);

// The exit code of an ended process: its own code, or 128 + 9 for one this
// helper ended by force.
int ExitCodeOf(HANDLE process);

// Text a program printed, its CR LF line ends (a Windows program's text
// mode) turned into LF, as the tests expect them.
std::string WithLineFeeds(std::string text);

// Ends a process by force; its exit code then reads as killed.
void KillProcess(HANDLE process);

}  // namespace testsupport::win32

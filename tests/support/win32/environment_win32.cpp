/*
 * Sets and removes variables both in the Win32 process environment and in the C runtime's copy, so
 * GetEnvironmentVariableW and the runtime's getenv agree.
 */
#include <stdlib.h>
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "support/environment.h"

namespace testsupport {

void SetVariable(const std::string& name, const std::string& value) {
    ::SetEnvironmentVariableW(platform::win32::Widen(name).c_str(),
                              platform::win32::Widen(value).c_str());
    ::_wputenv_s(platform::win32::Widen(name).c_str(), platform::win32::Widen(value).c_str());
}

// Passing null to SetEnvironmentVariableW deletes the variable.
void UnsetVariable(const std::string& name) {
    // An empty value removes the C runtime's copy.
    ::_wputenv_s(platform::win32::Widen(name).c_str(), L"");
    ::SetEnvironmentVariableW(platform::win32::Widen(name).c_str(), nullptr);
}

}  // namespace testsupport

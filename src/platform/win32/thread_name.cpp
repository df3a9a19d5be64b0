/*
 * Sets and reads the current thread's description. SetThreadDescription and GetThreadDescription
 * are looked up by name in kernel32 on first use, so on systems without them both calls quietly do
 * nothing.
 */
#include "platform/thread_name.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Windows 10 1607 and later; looked up so that older systems still start.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

template <typename Function>
Function Lookup(const char* name) {
    // Every Windows process has kernel32 loaded. nullptr means the module or the function was not
    // found.
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
}

}  // namespace

void SetCurrentThreadName(const std::string& name) {
    // The function-local static does the lookup once, on the first call, and C++ makes that first
    // call thread-safe.
    static const auto set = Lookup<SetDescription>("SetThreadDescription");
    if (set != nullptr) set(::GetCurrentThread(), win32::Widen(name).c_str());
}

std::string CurrentThreadName() {
    static const auto get = Lookup<GetDescription>("GetThreadDescription");
    if (get == nullptr) return {};
    wchar_t* description = nullptr;
    // A failure or a null description gives an empty name. The string the system allocated is
    // freed with LocalFree.
    if (FAILED(get(::GetCurrentThread(), &description)) || description == nullptr) return {};
    std::string name = win32::Narrow(description);
    ::LocalFree(description);
    return name;
}

}  // namespace platform

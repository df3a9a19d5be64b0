#include "platform/named_lock.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

NamedLock::NamedLock(std::string name) : name_(std::move(name)) {}

NamedLock::~NamedLock() {
    Release();
}

std::string NamedLock::LockFilePath(const std::string& name) {
    // A backslash would name a namespace: the name stays one word.
    std::string mutexName = name;
    for (char& c : mutexName) {
        if (c == '\\') c = '_';
    }
    return "Local\\" + mutexName;
}

bool NamedLock::Held() const {
    return handle_ != nullptr;
}

bool NamedLock::TryAcquire() {
    if (handle_ != nullptr) return true;
    // The mutex exists while any holder has it open; whoever creates it holds
    // the lock, and the system closes the handle when the process ends.
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win32::Widen(LockFilePath(name_)).c_str());
    if (mutex == nullptr) return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    handle_ = mutex;
    return true;
}

void NamedLock::Release() {
    if (handle_ == nullptr) return;
    ::CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

}  // namespace platform

/*
 * Anonymous pipes for talking to child processes. CreatePipe makes a pair. ClosePipe closes an end
 * and resets it to kNoPipeHandle, so closing twice does nothing. ReadPipe and WritePipe move at
 * most 0x7FFFFFFF bytes per call and return -1 on error. WaitForPipes polls for readiness because
 * these handles cannot be waited on.
 */
#include "platform/pipe.h"

#include <windows.h>

#include <vector>

namespace platform {

bool CreatePipe(PipeHandle& readEnd, PipeHandle& writeEnd) {
    // Not inheritable: a child gets only the ends SpawnProcess hands it.
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) return false;
    readEnd = read;
    writeEnd = write;
    return true;
}

void ClosePipe(PipeHandle& handle) {
    if (handle != kNoPipeHandle) {
        ::CloseHandle(handle);
        handle = kNoPipeHandle;
    }
}

long ReadPipe(PipeHandle handle, char* buffer, size_t size) {
    DWORD got = 0;
    // The size is clamped to fit both DWORD and the long result; a 3 GiB request reads at most
    // 0x7FFFFFFF bytes.
    const DWORD wanted = static_cast<DWORD>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    if (::ReadFile(handle, buffer, wanted, &got, nullptr)) return static_cast<long>(got);
    // A broken pipe means every writer has closed. It is reported as 0, end of data; any other
    // failure gives -1.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

long WritePipe(PipeHandle handle, const char* data, size_t size) {
    DWORD put = 0;
    const DWORD length = static_cast<DWORD>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    if (!::WriteFile(handle, data, length, &put, nullptr)) return -1;
    return static_cast<long>(put);
}

unsigned WaitForPipes(const PipeHandle* handles, size_t count, int timeoutMs) {
    // Anonymous pipes cannot be waited on: look at them in short steps.
    const ULONGLONG deadline =
        ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        unsigned mask = 0;
        // Bit i of the mask stands for handles[i], so count must stay below 32 for every bit to
        // fit in an unsigned.
        for (size_t i = 0; i < count; ++i) {
            if (handles[i] == kNoPipeHandle) continue;
            DWORD available = 0;
            // A failed peek also marks the handle ready, so the caller's next read sees the end of
            // data or the error.
            if (!::PeekNamedPipe(handles[i], nullptr, 0, nullptr, &available, nullptr) ||
                available > 0) {
                mask |= 1u << i;  // bytes, or no writer left (an error)
            }
        }
        const ULONGLONG now = ::GetTickCount64();
        // It returns as soon as any handle is ready, or at the deadline with an empty mask.
        // Between looks it sleeps at most 10 ms, and less when the deadline is nearer.
        if (mask != 0 || now >= deadline) return mask;
        ::Sleep(static_cast<DWORD>(deadline - now < 10 ? deadline - now : 10));
    }
}

}  // namespace platform

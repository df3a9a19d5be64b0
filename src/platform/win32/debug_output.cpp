#include "platform/debug_output.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Besides the system's channel (OutputDebugStringW), the environment variable
// TARVO_DEBUG_OUTPUT names a second one, as on the other systems: "stderr",
// or a file that lines are appended to. Chosen once, on first use.
HANDLE OpenChannel() {
    const std::optional<std::string> target = win32::EnvironmentValue("TARVO_DEBUG_OUTPUT");
    if (!target || target->empty()) return INVALID_HANDLE_VALUE;
    if (*target == "stderr") return ::GetStdHandle(STD_ERROR_HANDLE);
    // Appending through FILE_APPEND_DATA alone puts each write at the end as one piece.
    return ::CreateFileW(win32::Widen(*target).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Channel() {
    static const HANDLE handle = OpenChannel();
    return handle;
}

}  // namespace

bool DebugOutputEnabled() {
    return Channel() != INVALID_HANDLE_VALUE || ::IsDebuggerPresent();
}

void WriteDebugOutput(std::string_view line) {
    std::string entry(line);
    if (entry.ends_with("\r\n")) entry.erase(entry.size() - 2);
    if (!entry.ends_with('\n')) entry.push_back('\n');
    ::OutputDebugStringW(win32::Widen(entry).c_str());
    const HANDLE handle = Channel();
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    // One write call per line, so that lines of several processes never
    // interleave. Threads of this one take turns as well: Wine finds the end
    // of the file and writes there in two steps, so two threads appending at
    // once can write over each other's line.
    static std::mutex turns;
    const std::lock_guard<std::mutex> turn(turns);
    DWORD written = 0;
    ::WriteFile(handle, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

}  // namespace platform

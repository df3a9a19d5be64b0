/*
 * Reports the current process and thread ids, the running executable's path read from the
 * /proc/self/exe link, and the program arguments copied from main's argv.
 */
#include "platform/process_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace platform {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink neither null-terminates nor reports truncation, so a result that fills the whole
    // buffer is treated as cut short and gives empty.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace platform

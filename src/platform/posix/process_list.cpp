/*
 * Lists running processes by scanning the all-digit entries of /proc. For each one, the
 * NUL-separated cmdline gives the arguments. The exe link gives the executable's file name, and
 * the first argument is the fallback. The first argument after the program that is not an option
 * and names a regular file gives the script name. Processes left with no executable name are
 * dropped, and the rest are sorted by id because readdir returns them in no set order.
 */
#include "platform/process_list.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/file_contents.h"

namespace platform {
namespace {

// Everything after the last slash, or the whole text when there is none.
std::string FileNameOf(std::string path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The arguments of a process; empty for kernel threads and zombies.
std::vector<std::string> ArgumentsOf(const std::string& procFolder) {
    std::vector<std::string> arguments;
    // A cmdline that cannot be read, for instance because the process ended meanwhile, gives no
    // arguments.
    const std::optional<std::string> cmdline = ReadFileContents(procFolder + "/cmdline");
    if (!cmdline) return arguments;
    size_t start = 0;
    while (start < cmdline->size()) {
        // Example: "sh\0x.sh\0" splits into "sh" and "x.sh". The final NUL ends the loop without
        // adding an empty argument, but two NULs in a row give an empty one.
        size_t end = cmdline->find('\0', start);
        if (end == std::string::npos) end = cmdline->size();
        arguments.push_back(cmdline->substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

std::string ExecutableNameOf(const std::string& procFolder,
                             const std::vector<std::string>& arguments) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink((procFolder + "/exe").c_str(), target, sizeof target);
    // A result that fills the buffer may be truncated, so only shorter results are used.
    if (length > 0 && static_cast<size_t>(length) < sizeof target) {
        std::string path(target, static_cast<size_t>(length));
        constexpr std::string_view kDeleted = " (deleted)";
        // The kernel appends " (deleted)" to the link once the program file has been removed or
        // replaced. Cutting it makes the name match the file's own.
        if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
        return FileNameOf(path);
    }
    // Not ours to look at, or a kernel thread: fall back on the first argument.
    return arguments.empty() ? std::string() : FileNameOf(arguments.front());
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ScriptNameOf(const std::string& procFolder, const std::vector<std::string>& arguments) {
    // Starts at 1 to skip the program itself. Only the first argument that is not an option is
    // tried: when it is not a regular file, the result is empty even if a later argument would be
    // one.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument.front() == '-') continue;
        // A relative path is relative to the process's own working folder.
        const std::string path =
            argument.front() == '/' ? argument : procFolder + "/cwd/" + argument;
        return IsRegularFile(path) ? FileNameOf(argument) : std::string();
    }
    return {};
}

}  // namespace

std::vector<RunningProcess> ListProcesses() {
    std::vector<RunningProcess> processes;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return processes;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        // Only all-digit names are process folders; entries such as "self" are skipped.
        if (name.empty() || !std::all_of(name.begin(), name.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; })) {
            continue;
        }
        RunningProcess process;
        process.id = static_cast<ProcessId>(std::stol(name));
        const std::string folder = "/proc/" + name;
        const std::vector<std::string> arguments = ArgumentsOf(folder);
        process.executableName = ExecutableNameOf(folder, arguments);
        process.scriptName = ScriptNameOf(folder, arguments);
        // A process with neither a readable exe link nor a first argument has no name and is left
        // out.
        if (!process.executableName.empty()) processes.push_back(std::move(process));
    }
    ::closedir(proc);
    // readdir order is not sorted, so the list is sorted by ascending id.
    std::sort(processes.begin(), processes.end(),
              [](const RunningProcess& a, const RunningProcess& b) { return a.id < b.id; });
    return processes;
}

}  // namespace platform

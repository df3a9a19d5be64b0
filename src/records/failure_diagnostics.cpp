/*
 * Builds the text that is logged and returned when an operation fails: a code and message,
 * optionally followed by three environment probes. RunProbes checks network connectivity, whether
 * a file can be created at the package path, and the free space in the folder holding it.
 * FormatFailureDiagnostics turns those results into one numbered line. The Build functions format
 * that line, write it to the debug log and return it.
 */
#include "records/failure_diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "app/check_network.h"
#include "app/debug_log.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"
#include "records/hard_disk_manager.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats printf-style into a std::string in two passes. The first vsnprintf, given a null buffer,
// only measures; the second writes into a string already sized to that length. A negative length
// gives an empty string.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass consumes its va_list, so it works on a copy and leaves the original
    // usable for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// Splits a path at its last separator. With '/' as the separator, "a/b/c.zip" gives "a/b",
// "/c.zip" keeps the root "/", and a bare "c.zip" gives "." (the current folder).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of(platform::kPathSeparators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// An event's value as the whole number the texts show; 0 when it has none.
long WholeNumber(double value) {
    // Values outside the 32-bit signed range give 0, and so does NaN, because every comparison
    // with NaN is false. Inside the range the cast truncates toward zero: 3.9 becomes 3 and -3.9
    // becomes -3.
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<long>(value);
}

}  // namespace

// Tests writability by creating and then removing an empty file at path. An existing read-only
// file, or one that cannot be removed, fails at once. An existing removable file is deleted before
// the test and is not restored.
bool FailureDiagnostics::ProbeWritePermission(const std::string& path) {
    if (platform::PathExists(path)) {
        if (platform::IsReadOnlyFile(path) || !platform::RemoveFile(path)) return false;
    }
    if (!platform::CreateEmptyFile(path)) return false;
    platform::RemoveFile(path);
    return true;
}

FailureDiagnostics::Probes FailureDiagnostics::RunProbes(const std::string& packagePath) {
    Probes probes;
    probes.connectivity = static_cast<int32_t>(Utils::CheckNetwork());
    probes.writable = ProbeWritePermission(packagePath);
    Utils::HardDiskManager disk;
    // Free space is measured on the folder containing the package. When that measurement fails,
    // the field reads 0.00.
    probes.freeGiB = disk.CheckFreeSpace(FolderOf(packagePath)) ? disk.FreeGiB() : 0.0;
    return probes;
}

std::string FailureDiagnostics::FormatFailureDiagnostics(double value, std::string_view text,
                                                         const Probes& probes) {
    // Five numbered fields separated by full-width semicolons: the whole-number code, the message,
    // free space with two decimals, one of two fixed words for the write probe, and the
    // connectivity code.
    return Format(
        "1.code=%ld；2.msg=%s；3.缓存磁盘容量=%.2fG；4.缓存读写权限=%s；5.服务器连接状态code=%d",
        WholeNumber(value), std::string(text).c_str(), probes.freeGiB,
        probes.writable ? "可读" : "无权限", probes.connectivity);
}

std::string FailureDiagnostics::BuildFailureDiagnostics(double value, std::string_view text,
                                                        const std::string& packagePath) {
    const std::string diagnostics = FormatFailureDiagnostics(value, text, RunProbes(packagePath));
    DEBUG_LOG("%s", diagnostics.c_str());
    return diagnostics;
}

std::string FailureDiagnostics::BuildErrorSummary(double value, std::string_view text) {
    // Holds only the code and message, with a leading colon; no probes run.
    const std::string summary =
        Format(":1.code=%ld；2.msg=%s", WholeNumber(value), std::string(text).c_str());
    DEBUG_LOG("%s", summary.c_str());
    return summary;
}

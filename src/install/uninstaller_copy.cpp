/*
 * Copies the old uninstaller into the private temporary folder and returns the copy's path,
 * logging a failed copy; either failure yields an empty string.
 */
#include "install/uninstaller_copy.h"

#include "app/debug_log.h"
#include "app/directories.h"
#include "install/pre_install_checks.h"
#include "platform/private_folder.h"

std::string CopyUninstaller(const std::string& uninstallerPath) {
    const std::string folder = GetPrivateTempDir();
    if (folder.empty()) return {};
    if (!platform::CopyIntoPrivateFolder(uninstallerPath, folder, kUninstallerCopyName)) {
        DEBUG_LOG("cannot copy %s into %s", uninstallerPath.c_str(), folder.c_str());
        return {};
    }
    // The name is appended directly to the folder string, with no separator added.
    return folder + kUninstallerCopyName;
}

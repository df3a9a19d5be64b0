#pragma once

#include <string>

// The removal runs a copy of the old version's uninstaller, made in the
// installer's private temporary folder under the name the process checks look
// for. Returns the copy's path; empty when there is no private folder or the
// copy failed, which the removal then reports as a missing uninstaller.
std::string CopyUninstaller(const std::string& uninstallerPath);

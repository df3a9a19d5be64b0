/*
 * Builds the installer's configuration in layers. Fields start from their declared defaults, and
 * the constructor then stores the built-in URL. Load next reads the ini file beside the executable
 * and overrides each field it reads, with built-in values for missing keys. Every download URL
 * passes through SetDownloadUrl, which replaces "${ROUTE}" with a channel key chosen from the OS
 * name and from whether the process runs under WOW64.
 */
#include "app/installer_config.h"

#include <ostream>

#include "app/number_text.h"
#include "app/version_probes.h"
#include "platform/file_system.h"
#include "platform/process_info.h"
#include "platform/profile_ini.h"

namespace {

constexpr const char* kSection = "Install";
constexpr const char* kRoute = "${ROUTE}";

// The product numbers served from the 64-bit channel, and ours.
constexpr int kSixtyFourBitProducts[] = {267, 385, 257, 335, 318};
constexpr int kProductNumber = 465;

}  // namespace

// An OS name containing "XP" decides before anything else. Otherwise the 64-bit key needs two
// things: our product number must be in kSixtyFourBitProducts, and the process must run under
// WOW64.
std::string ChannelKey() {
    if (GetOsVersionName().name.find("XP") != std::string::npos) return "download_silent_xp";
    bool sixtyFourBitChannel = false;
    for (const int product : kSixtyFourBitProducts) {
        if (product == kProductNumber) sixtyFourBitChannel = true;
    }
    if (sixtyFourBitChannel && IsWow64()) return "download_silent_64";
    return "download_silent";
}

std::string ResolveRoute(std::string url, const std::string& channelKey) {
    for (size_t at = url.find(kRoute); at != std::string::npos; at = url.find(kRoute)) {
        url.replace(at, std::char_traits<char>::length(kRoute), channelKey);
    }
    return url;
}

CInstallerConfig::CInstallerConfig() : CInstallerConfig(platform::ExecutablePath()) {}

CInstallerConfig::CInstallerConfig(const std::string& executablePath) {
    // This is stored before Load, so the built-in URL stands when there is no ini file.
    SetDownloadUrl(kBuiltInDownloadUrl);
    Load(executablePath);
}

void CInstallerConfig::SetDownloadUrl(const std::string& url) {
    // A URL without "${ROUTE}" is kept as given, and ChannelKey is not called.
    m_DownloadUrl = url.find(kRoute) == std::string::npos ? url : ResolveRoute(url, ChannelKey());
}

void CInstallerConfig::Load(const std::string& executablePath) {
    // The directory keeps its trailing separator, so "dir/app.exe" gives "dir/" and the name
    // "app.exe". A bare name leaves the directory empty, becomes m_SelfFileName whole, and no ini
    // is read. An empty path keeps the name "NULL".
    const size_t slash = executablePath.find_last_of(platform::kPathSeparators);
    const std::string directory =
        slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
    if (!executablePath.empty()) m_SelfFileName = executablePath.substr(directory.size());

    const std::string file = directory + kConfigFileName;
    if (directory.empty() || !platform::PathExists(file)) return;

    auto text = [&](const char* key, const char* fallback) {
        return platform::GetProfileString(file, kSection, key, fallback);
    };
    SetDownloadUrl(text("DownloadUrl", kBuiltInDownloadUrl));
    m_DownloadType = platform::GetProfileInt(file, kSection, "DownloadType", 1);
    // A boolean is true only for the exact text "true"; "TRUE" or "1" read as false.
    m_IsCheckNet = text("IsCheckNet", "true") == "true";
    m_IsEnableAppSensors = text("IsEnableAppSensors", "true") == "true";
    m_DlAppNameSuffix = text("DlAppNameSuffix", ".downloader");
    m_DlAppVersion = text("m_DlAppVersion", "");
    // Text that does not start with a number sets the scale to 0.0, not to the 0.7 default.
    m_DownloadScale = ReadLeadingDouble(text("DownloadScale", "0.7")).value_or(0.0);
    m_InstCmd = text("InstCmd", "");
    m_InsecureTls = text("InsecureTls", "false") == "true";
    m_PackagePublicKey = text("PackagePublicKey", "");
}

void CInstallerConfig::Print(std::ostream& out) const {
    auto flag = [](bool value) { return value ? "true" : "false"; };
    out << "m_AppName=" << m_AppName << '\n'
        << "m_AppVersion=" << m_AppVersion << '\n'
        << "m_SelfFileName=" << m_SelfFileName << '\n'
        << "m_DlAppNameSuffix=" << m_DlAppNameSuffix << '\n'
        << "m_DlAppVersion=" << m_DlAppVersion << '\n'
        << "m_InstCmd=" << m_InstCmd << '\n'
        << "m_DownloadUrl=" << m_DownloadUrl << '\n'
        << "m_DownloadType=" << m_DownloadType << '\n'
        << "m_IsCheckNet=" << flag(m_IsCheckNet) << '\n'
        << "m_IsEnableAppSensors=" << flag(m_IsEnableAppSensors) << '\n'
        << "m_DownloadScale=" << ShortestText(m_DownloadScale) << '\n'
        << "m_IsGetRealUrl=" << flag(m_IsGetRealUrl) << '\n'
        << "m_InstallTag=" << m_InstallTag << '\n'
        << "m_Language=" << m_Language << '\n'
        << "m_InsNew=" << flag(m_InsNew) << '\n'
        << "m_InsecureTls=" << flag(m_InsecureTls) << '\n'
        << "m_PackagePublicKey=" << m_PackagePublicKey << '\n';
}

/*
 * Drives one install chain through three workers: an optional removal of the recorded previous
 * version, the download of the package, and the package's run. m_Phase decides which worker may
 * start next and goes back to idle when the chain ends, while m_State only records the last event.
 * Download events arrive through a Relay that the downloader reaches by weak pointer, and its
 * mutex keeps a download's success and a failed removal from interleaving. Each ended attempt
 * deletes its package file and the one remembered from the attempt before.
 */
#include "install/download_installer.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/debug_log.h"
#include "app/directories.h"
#include "app/installer_config.h"
#include "download/downloader.h"
#include "download/downloader_factory.h"
#include "install/find_process.h"
#include "install/installer.h"
#include "install/pre_install_checks.h"
#include "install/uninstaller.h"
#include "install/uninstaller_copy.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"

namespace {

// The package file of the attempt before, wherever it was; deleted when the
// next attempt ends, even if the user picked another folder meanwhile.
std::mutex g_rememberedMutex;
// Shared by all instances and touched only under g_rememberedMutex; empty until the first
// DeletePackageFiles.
std::string g_rememberedPackagePath;

// Everything before the last separator, so dir<separator>u.exe gives dir; a path with no separator
// gives an empty string.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Shared between this object and the downloader's callback, which holds it only by weak pointer;
// the destructor nulls owner under the mutex, and AbandonAfterFailedRemoval takes the same mutex.
struct CDownloadInstaller::Relay {
    // Recursive: a restart from inside an event may report on the same thread.
    std::recursive_mutex mutex;
    CDownloadInstaller* owner = nullptr;
};

CDownloadInstaller::CDownloadInstaller(EventCallback callback, std::string url,
                                       std::string uninstExePath, std::string installDir,
                                       bool isCreateDS, bool isCreateQS, bool isAdminAct)
    : m_Url(std::move(url)),
      m_UninstExePath(std::move(uninstExePath)),
      m_InstallDir(std::move(installDir)),
      m_IsCreateDS(isCreateDS),
      m_IsCreateQS(isCreateQS),
      m_IsAdminAct(isAdminAct),
      m_Callback(std::move(callback)),
      m_Relay(std::make_shared<Relay>()) {
    m_Relay->owner = this;
}

CDownloadInstaller::~CDownloadInstaller() {
    // A download still running finds the relay cut, so its events go
    // nowhere, and stops; an update-mode wait gives up; then the runner and
    // the remover, each of which waits for its thread.
    m_Closing = true;
    {
        // Under the mutex, so that an event already inside OnDownloadEvent finishes before owner
        // is cut, and none starts afterwards.
        std::lock_guard lock(m_Relay->mutex);
        m_Relay->owner = nullptr;
    }
    if (m_Phase.load() == kPhaseDownloading) StopDownload();
    // m_Closing was set first, so the wait thread leaves within one 100 ms poll; it is joined
    // before m_pUninstaller goes, because it calls that object's Start.
    if (m_pWaitThread) m_pWaitThread->Join();
    m_pInstaller.reset();
    m_pUninstaller.reset();
}

// Only stores the values; the next Start hands the folder, shortcut, admin, authorization and
// language settings to the installer.
void CDownloadInstaller::SetInstallParams(std::string url, std::string oldInstallDir,
                                          std::string uninstExePath, std::string installDir,
                                          bool isCreateDS, bool isCreateQS, bool isAdminAct,
                                          bool isAuthorizationAct, std::string instLang) {
    m_Url = std::move(url);
    m_OldInstallDir = std::move(oldInstallDir);
    m_UninstExePath = std::move(uninstExePath);
    m_InstallDir = std::move(installDir);
    m_IsCreateDS = isCreateDS;
    m_IsCreateQS = isCreateQS;
    m_IsAdminAct = isAdminAct;
    m_IsAuthorizationAct = isAuthorizationAct;
    m_InstLang = std::move(instLang);
}

std::string CDownloadInstaller::PackagePathFor(const std::string& installDir) {
    // The install folder, a separator and a fixed file name, so the same folder always gives the
    // same path.
    return installDir + platform::kPathSeparator + "__Package_VantyxAudioEditor.exe";
}

std::string CDownloadInstaller::PackagePath() const {
    return m_PackagePath;
}

bool CDownloadInstaller::Start() {
    int32_t idle = kPhaseIdle;
    // Claims the chain atomically: only a caller that finds it idle goes on. The phase is Removing
    // even when no removal follows; it becomes Downloading below, before the download starts.
    if (!m_Phase.compare_exchange_strong(idle, kPhaseRemoving)) {
        DEBUG_LOG("a chain is running; Start ignored");
        return false;
    }
    const CInstallerConfig& config = InstallerConfig();
    m_PackagePath = PackagePathFor(m_InstallDir);
    DEBUG_LOG("DL_TYPE=%d\r\n", config.m_DownloadType);

    // Made once, with the URL and package path of the first Start. Its callback calls
    // OnDownloadEvent under the relay's mutex, and an event after destruction is dropped.
    if (m_pDownloader == nullptr) {
        std::weak_ptr<Relay> relay = m_Relay;
        m_pDownloader = CreateDownloader(
            config.m_DownloadType,
            [relay](int32_t code, double value, std::string_view text) {
                const std::shared_ptr<Relay> alive = relay.lock();
                if (!alive) return;
                std::lock_guard lock(alive->mutex);
                if (alive->owner != nullptr) alive->owner->OnDownloadEvent(code, value, text);
            },
            m_Url, m_PackagePath);
    }
    // Also made once, with the first package path in quotes; the setters below bring its other
    // settings up to date on each Start.
    if (!m_pInstaller) {
        m_pInstaller = std::make_unique<CInstaller>(
            [this](int32_t code, double value, std::string_view text) {
                OnInstallEvent(code, value, text);
            },
            "\"" + m_PackagePath + "\"", m_InstallDir, m_IsCreateDS, m_IsCreateQS, m_IsAdminAct);
    }
    m_pInstaller->SetInstallDir(m_InstallDir);
    m_pInstaller->SetCreateDesktopShortcut(m_IsCreateDS);
    m_pInstaller->SetCreateQuickLaunch(m_IsCreateQS);
    m_pInstaller->SetAdminAct(m_IsAdminAct);
    m_pInstaller->SetAuthorizationAct(m_IsAuthorizationAct);
    m_pInstaller->SetLanguageCode(m_InstLang);

    // The previous version is removed first only when its uninstaller path is given and exists;
    // m_InsNew chooses whether the removal waits for the product to exit.
    if (!m_UninstExePath.empty() && platform::PathExists(m_UninstExePath)) {
        StartRemoval(config.m_InsNew);
        return true;
    }
    // Set before the downloader starts, so that its success finds Downloading and moves on to the
    // install.
    m_Phase = kPhaseDownloading;
    m_pDownloader->Start();
    return true;
}

void CDownloadInstaller::StartRemoval(bool waitForProduct) {
    // The removal runs from a copy of the uninstaller and is given the folder of the original.
    const std::string copyPath = CopyUninstaller(m_UninstExePath);
    m_pUninstaller = std::make_unique<CUninstaller>(
        [this](int32_t code, double value, std::string_view text) {
            OnUninstallEvent(code, value, text);
        },
        copyPath, DirectoryOf(m_UninstExePath));
    if (!waitForProduct) {
        m_pUninstaller->Start();
        return;
    }
    // The product may take its time to exit; the caller (the window) goes on
    // meanwhile, and the removal starts once the product is gone.
    m_pWaitThread = std::make_unique<Utils::Thread>("UnInstaller", [this] {
        while (Utils::FindProcess(kProductExecutableName) != 0) {
            if (m_Closing) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!m_Closing) m_pUninstaller->Start();
    });
    m_pWaitThread->Resume();
}

void CDownloadInstaller::OnDownloadEvent(int32_t code, double value, std::string_view text) {
    // The chain has ended before its receiver hears of it, so that the
    // receiver may start a new one at once.
    if (code == DL_CODE_FAIL) m_Phase = kPhaseIdle;
    m_Callback(code, value, text);
    switch (code) {
        case DL_CODE_START:
            m_State = kDownloadStarted;
            CreateDirectories(m_InstallDir);
            DEBUG_LOG("DL_CODE_START\r\n");
            break;
        case DL_CODE_PROGRESS:
            m_State = kDownloading;
            DEBUG_LOG("DL_CODE_PROGRESS\r\n");
            break;
        case DL_CODE_SUCCESS: {
            m_State = kDownloadComplete;
            DEBUG_LOG("DOWNLOAD_SUCCESS\r\n");
            int32_t downloading = kPhaseDownloading;
            // OnDownloadEvent runs under the relay mutex, as does the reset in
            // AbandonAfterFailedRemoval, so this swap and a failed removal never interleave:
            // whichever comes first decides.
            if (m_Phase.compare_exchange_strong(downloading, kPhaseInstalling)) {
                m_pInstaller->Start();
            } else {
                // The chain ended meanwhile (a failed removal): nothing is run.
                DeletePackageFiles();
            }
            DEBUG_LOG("DL_CODE_SUCCESS\r\n");
            break;
        }
        case DL_CODE_FAIL:
            m_State = kDownloadFailed;
            DeletePackageFiles();
            DEBUG_LOG("DL_CODE_FAIL\r\n");
            break;
        case DL_CODE_RETRY:
            DEBUG_LOG("DL_CODE_RETRY\r\n");
            m_pDownloader->Start();
            break;
        default:
            break;
    }
}

void CDownloadInstaller::OnUninstallEvent(int32_t code, double value, std::string_view text) {
    // The chain ends before the receiver hears of the failure, as it does for a failed download.
    if (code == UNIST_CODE_FAIL || code == UNIST_CODE_ERROR) AbandonAfterFailedRemoval();
    m_Callback(code, value, text);
    switch (code) {
        case UNIST_CODE_START:
            m_State = kRemovalStarted;
            DEBUG_LOG("UNIST_CODE_START\r\n");
            break;
        case UNIST_CODE_PROGRESS:
            m_State = kRemoving;
            DEBUG_LOG("UNIST_CODE_PROGRESS\r\n");
            break;
        case UNIST_CODE_SUCCESS: {
            m_State = kRemovalComplete;
            DEBUG_LOG("UNIST_CODE_SUCCESS\r\n");
            int32_t removing = kPhaseRemoving;
            // Only a chain still in Removing goes on to the download, and the swap lets that
            // happen once.
            if (m_pInstaller && m_Phase.compare_exchange_strong(removing, kPhaseDownloading)) {
                m_pDownloader->Start();
            }
            break;
        }
        case UNIST_CODE_FAIL:
            m_State = kRemovalFailed;
            DEBUG_LOG("UNIST_CODE_FAIL\r\n");
            break;
        case UNIST_CODE_ERROR:
            m_State = kRemovalFailed;
            DEBUG_LOG("UNIST_CODE_ERROR\r\n");
            break;
        default:
            break;
    }
}

void CDownloadInstaller::OnInstallEvent(int32_t code, double value, std::string_view text) {
    // Both verdicts end the chain before the receiver hears of them, so it may start another chain
    // at once.
    if (code == IST_CODE_SUCCESS || code == IST_CODE_FAIL) m_Phase = kPhaseIdle;
    m_Callback(code, value, text);
    switch (code) {
        case IST_CODE_START:
            m_State = kInstallStarted;
            DEBUG_LOG("IST_CODE_START\r\n");
            break;
        case IST_CODE_PROGRESS:
            m_State = kInstalling;
            DEBUG_LOG("IST_CODE_PROGRESS\r\n");
            break;
        case IST_CODE_SUCCESS:
            m_State = kInstallComplete;
            DeletePackageFiles();
            DEBUG_LOG("INSTALL_SUCCESS\r\n");
            break;
        case IST_CODE_FAIL:
            m_State = kInstallFailed;
            DeletePackageFiles();
            DEBUG_LOG("IST_CODE_FAIL\r\n");
            break;
        default:
            break;
    }
}

void CDownloadInstaller::AbandonAfterFailedRemoval() {
    // Under the relay's lock, so that a download reporting success at the same
    // moment either has started the package already or never will. A package
    // that runs already is left to end the chain.
    int32_t phase = kPhaseIdle;
    {
        std::lock_guard lock(m_Relay->mutex);
        phase = m_Phase.load();
        // Installing is left alone, because the package already runs and its own verdict ends the
        // chain.
        if (phase == kPhaseRemoving || phase == kPhaseDownloading) m_Phase = kPhaseIdle;
    }
    // Stopped only after the lock is released, and only when a download had begun.
    if (phase == kPhaseDownloading) StopDownload();
}

// The download of a chain that ended without it stops; its files go with it.
void CDownloadInstaller::StopDownload() {
    if (m_pDownloader == nullptr) return;
    DEBUG_LOG("stopping the download");
    m_pDownloader->Stop();
}

// Removes this attempt's package, then the one remembered from the attempt before, then remembers
// this one. Attempt 1 in folder A removes A's file; attempt 2 in folder B removes B's file and A's
// again, and remembers B's.
void CDownloadInstaller::DeletePackageFiles() {
    platform::RemoveFile(m_PackagePath);
    std::lock_guard lock(g_rememberedMutex);
    if (!g_rememberedPackagePath.empty()) platform::RemoveFile(g_rememberedPackagePath);
    g_rememberedPackagePath = m_PackagePath;
}

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/install_events.h"
#include "app/thread.h"
#include "download/downloader.h"

class CInstaller;
class CUninstaller;

// Chains the installer's jobs: removes a previous version when one is
// recorded, downloads the setup package, and runs it. Owns one worker of each
// kind, forwards every event of every worker unchanged to its receiver first,
// and then moves on to the next phase when a worker reports success. Deletes
// the package file when an attempt ends.
class CDownloadInstaller {
public:
    // What the handlers last saw; it records progress and gates nothing.
    enum OrchestratorState : int32_t {
        kIdle = 1,
        kDownloadStarted = 2,
        kDownloading = 3,
        kDownloadComplete = 4,
        kDownloadFailed = 5,
        kRemovalStarted = 6,
        kRemoving = 7,
        kRemovalComplete = 8,
        kRemovalFailed = 9,
        kInstallStarted = 10,
        kInstalling = 11,
        kInstallComplete = 12,
        kInstallFailed = 13,
    };

    CDownloadInstaller(EventCallback callback, std::string url, std::string uninstExePath,
                       std::string installDir, bool isCreateDS, bool isCreateQS, bool isAdminAct);
    // Stops a download in flight (its files go with it), gives up an
    // update-mode wait, and waits for a running package or removal.
    ~CDownloadInstaller();
    CDownloadInstaller(const CDownloadInstaller&) = delete;
    CDownloadInstaller& operator=(const CDownloadInstaller&) = delete;

    void SetInstallParams(std::string url, std::string oldInstallDir, std::string uninstExePath,
                          std::string installDir, bool isCreateDS, bool isCreateQS, bool isAdminAct,
                          bool isAuthorizationAct, std::string instLang);

    // Begins the chain and returns at once. In update mode the removal waits,
    // on a thread of its own, until the product has exited. While a chain
    // runs a further Start() is ignored and returns false.
    bool Start();

    // Whether a chain runs: from Start() until its last worker has failed or
    // the package has ended.
    bool IsRunning() const { return m_Phase.load() != kPhaseIdle; }

    int32_t State() const { return m_State.load(); }
    std::string PackagePath() const;

    // The downloader's words for its last failure and the package's length
    // as announced (see CDownloader); empty and 0 before a download. For the
    // thread that called Start().
    std::string DownloadFailureReason() const {
        return m_pDownloader ? m_pDownloader->FailureReason() : std::string();
    }
    uint64_t ExpectedDownloadBytes() const {
        return m_pDownloader ? m_pDownloader->ExpectedBytes() : 0;
    }

    // The package file's path for an install folder.
    static std::string PackagePathFor(const std::string& installDir);

private:
    // The downloader outlives this object; its events reach us through a
    // relay that is cut when we are destroyed.
    struct Relay;

    // Where the running chain stands; it gates which worker may start next.
    enum Phase : int32_t { kPhaseIdle, kPhaseRemoving, kPhaseDownloading, kPhaseInstalling };

    void StartRemoval(bool waitForProduct);
    // Ends the chain after a failed removal: a download it had begun stops.
    void AbandonAfterFailedRemoval();
    void StopDownload();
    void OnDownloadEvent(int32_t code, double value, std::string_view text);
    void OnUninstallEvent(int32_t code, double value, std::string_view text);
    void OnInstallEvent(int32_t code, double value, std::string_view text);
    void DeletePackageFiles();

    std::unique_ptr<CUninstaller> m_pUninstaller;
    CDownloader* m_pDownloader = nullptr;
    std::unique_ptr<CInstaller> m_pInstaller;
    std::string m_Url;
    std::string m_UninstExePath;
    std::string m_InstallDir;
    std::string m_PackagePath;
    std::string m_OldInstallDir;
    std::string m_InstLang;
    bool m_IsCreateDS;
    bool m_IsCreateQS;
    bool m_IsAdminAct;
    bool m_IsAuthorizationAct = false;
    EventCallback m_Callback;
    std::atomic<int32_t> m_State{kIdle};
    std::atomic<int32_t> m_Phase{kPhaseIdle};
    std::atomic<bool> m_Closing{false};
    std::unique_ptr<Utils::Thread> m_pWaitThread;  // update mode: waits for the product
    std::shared_ptr<Relay> m_Relay;
};

/*
 * Builds the downloader that a download type asks for and records each one in a registry that
 * lives for the whole process, so callers can later wait for or stop all of them. CreateDownloader
 * passes every new downloader through Keep, which stores the pointer for StopDownloaders and a
 * wait closure for WaitForDownloaders. Both of those copy their list under the lock and then act
 * outside it, so a downloader created while they run is not covered.
 */
#include "download/downloader_factory.h"

#include <functional>
#include <mutex>
#include <vector>

#include "download/curl_downloader.h"
#include "download/mt_curl_downloader.h"
#include "download/winhttp_downloader.h"

namespace {

// Every downloader made in this process, with a way to wait for it. Never
// destroyed: downloaders must outlive their threads.
struct Registry {
    std::mutex mutex;
    std::vector<CDownloader*> downloaders;
    std::vector<std::function<void()>> waits;
};

Registry& Downloaders() {
    // Never deleted, so no static destructor tears the registry down at exit.
    static Registry* registry = new Registry;
    return *registry;
}

template <typename T>
CDownloader* Keep(T* downloader) {
    Registry& registry = Downloaders();
    std::lock_guard lock(registry.mutex);
    registry.downloaders.push_back(downloader);
    registry.waits.push_back([downloader] {
        // Chosen at compile time: a type that has DiscardResumeFile gets that call, and any other
        // type gets Wait.
        if constexpr (requires { downloader->DiscardResumeFile(); }) {
            // Waits, then drops what only a later run of this process would
            // have resumed.
            downloader->DiscardResumeFile();
        } else {
            downloader->Wait();
        }
    });
    return downloader;
}

}  // namespace

CDownloader* CreateDownloader(int32_t downloadType, EventCallback callback, std::string url,
                              std::string packagePath, DownloadSettings settings) {
    switch (downloadType) {
        case 3:
            return Keep(new CMTCurlDownloader(std::move(callback), std::move(url),
                                              std::move(packagePath), std::move(settings)));
        case 2:
            return Keep(new WinHttpDownloader(std::move(callback), std::move(url),
                                              std::move(packagePath), std::move(settings)));
        default:
            return Keep(new CCurlDownloader(std::move(callback), std::move(url),
                                            std::move(packagePath), std::move(settings)));
    }
}

void WaitForDownloaders() {
    std::vector<std::function<void()>> waits;
    {
        Registry& registry = Downloaders();
        std::lock_guard lock(registry.mutex);
        waits = registry.waits;
    }
    for (auto& wait : waits) wait();
}

void StopDownloaders() {
    std::vector<CDownloader*> downloaders;
    {
        Registry& registry = Downloaders();
        std::lock_guard lock(registry.mutex);
        downloaders = registry.downloaders;
    }
    for (CDownloader* downloader : downloaders) downloader->Stop();
}

std::string DownloadEngineFailure() {
    // Always empty, because here the downloaders are linked in and cannot fail to load.
    return {};
}

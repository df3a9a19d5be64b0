// The installer's side of the download engine module (download_engine.h): the
// functions of downloader_factory.h and DecodePackagePublicKey, passed on to
// the module, which the installer carries inside and opens from memory on the
// first call that needs it.
#include <atomic>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "app/debug_log.h"
#include "app/directories.h"
#include "download/download_engine.h"
#include "download/downloader_factory.h"
#include "platform/loadable_module.h"

// The module's file, linked in as data (download_engine_image.S, made by the
// build).
extern "C" const unsigned char vantyx_download_engine_image_begin[];
extern "C" const unsigned char vantyx_download_engine_image_end[];

namespace {

struct EngineState {
    std::once_flag once;
    std::atomic<const DownloadEngine*> engine{nullptr};  // set once, under `once`
    std::string failure;                                 // likewise
};

EngineState& State() {
    static EngineState* state = new EngineState;
    return *state;
}

void Load(EngineState& state) {
    const std::span<const unsigned char> image(vantyx_download_engine_image_begin,
                                               vantyx_download_engine_image_end);
    platform::LoadableModule module =
        platform::LoadableModule::OpenFromMemory(image, kDownloadEngineFileName, GetPrivateTempDir);
    auto entry = reinterpret_cast<DownloadEngineEntry>(module.Symbol(kDownloadEngineEntry));
    if (entry == nullptr) {
        state.failure = "the download engine could not be loaded: " + module.Error();
    } else if (const DownloadEngine* engine = entry(); engine->version != kDownloadEngineVersion) {
        state.failure = "the download engine belongs to another version of the installer";
    } else {
        state.engine = engine;
        DEBUG_LOG("loaded %s (%zu bytes)", kDownloadEngineFileName, image.size());
        return;
    }
    DEBUG_LOG("%s", state.failure.c_str());
}

// The engine, opened on the first call; nullptr, with the reason in
// `failure`, when it cannot be.
const DownloadEngine* Engine() {
    EngineState& state = State();
    std::call_once(state.once, Load, state);
    return state.engine;
}

// The engine if an earlier call opened it: what was never opened has no
// downloads to wait for or stop.
const DownloadEngine* OpenedEngine() {
    return State().engine.load();
}

// Stands in for a downloader when the engine cannot be loaded: each run
// starts and fails at once, with the reason, on a thread of its own like a
// real download.
class UnavailableDownloader final : public CDownloader {
public:
    UnavailableDownloader(EventCallback callback, std::string reason)
        : callback_(std::move(callback)), reason_(std::move(reason)) {}

    void Start() override {
        std::lock_guard lock(mutex_);
        if (run_.joinable()) {
            if (run_.get_id() == std::this_thread::get_id()) return;  // a restart from its events
            run_.join();
        }
        run_ = std::thread([this] {
            if (!callback_) return;
            callback_(DL_CODE_START, 1.0, "");
            callback_(DL_CODE_FAIL, 1.0, "");
        });
    }

    void Stop() override {
        std::lock_guard lock(mutex_);
        if (run_.joinable() && run_.get_id() != std::this_thread::get_id()) run_.join();
    }

    std::string FailureReason() const override { return reason_; }
    uint64_t ExpectedBytes() const override { return 0; }

private:
    EventCallback callback_;
    const std::string reason_;
    std::mutex mutex_;
    std::thread run_;
};

// The stand-ins made in this process. Never destroyed, like the downloaders.
struct Unavailable {
    std::mutex mutex;
    std::vector<UnavailableDownloader*> downloaders;
};

Unavailable& TheUnavailable() {
    static Unavailable* unavailable = new Unavailable;
    return *unavailable;
}

}  // namespace

CDownloader* CreateDownloader(int32_t downloadType, EventCallback callback, std::string url,
                              std::string packagePath, DownloadSettings settings) {
    if (const DownloadEngine* engine = Engine()) {
        return engine->createDownloader(downloadType, std::move(callback), std::move(url),
                                        std::move(packagePath), std::move(settings));
    }
    // Kept until the process ends, like every downloader.
    auto* downloader = new UnavailableDownloader(std::move(callback), State().failure);
    Unavailable& unavailable = TheUnavailable();
    std::lock_guard lock(unavailable.mutex);
    unavailable.downloaders.push_back(downloader);
    return downloader;
}

namespace {

// The stand-ins' runs end by themselves at once: waiting and stopping are
// both a join.
void JoinUnavailable() {
    std::vector<UnavailableDownloader*> downloaders;
    {
        Unavailable& unavailable = TheUnavailable();
        std::lock_guard lock(unavailable.mutex);
        downloaders = unavailable.downloaders;
    }
    for (UnavailableDownloader* downloader : downloaders) downloader->Stop();
}

}  // namespace

void WaitForDownloaders() {
    if (const DownloadEngine* engine = OpenedEngine()) engine->waitForDownloaders();
    JoinUnavailable();
}

void StopDownloaders() {
    if (const DownloadEngine* engine = OpenedEngine()) engine->stopDownloaders();
    JoinUnavailable();
}

std::optional<PackagePublicKey> DecodePackagePublicKey(std::string_view text) {
    if (const DownloadEngine* engine = Engine()) return engine->decodePackagePublicKey(text);
    return std::nullopt;
}

std::string DownloadEngineFailure() {
    Engine();
    return State().failure;
}

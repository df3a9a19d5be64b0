#include "skinui/skin_preload.h"

#include <fontconfig/fontconfig.h>

#include "platform/debug_output.h"
#include "skinui/predecoded_pictures.h"
#include "skinui/skin_archive.h"

namespace skinui {

SkinPreload::SkinPreload(std::string_view resourceType, int resourceId,
                         std::vector<std::string> pictures) {
    // The debug log picks its channel from the environment on first use: here,
    // before the thread that may log runs.
    platform::DebugOutputEnabled();
    predecoded_pictures::Expect(pictures);
    thread_ = std::thread([this, type = std::string(resourceType), resourceId, pictures] {
        // The package stores what the first page shows ahead of the rest.
        SharedSkinArchiveFill fill(type, resourceId);
        fill.UnpackUntil(pictures);
        predecoded_pictures::DecodeExpected(fill.Archive());
        // Fontconfig's configuration and caches are shared by every thread;
        // they are loaded as soon as the environment allows, between two
        // entries, while the rest of the package is unpacked.
        bool fontsLoaded = false;
        while (fill.UnpackNext()) {
            if (!fontsLoaded && Settled()) {
                FcInit();
                fontsLoaded = true;
            }
        }
        std::unique_lock lock(mutex_);
        settledChanged_.wait(lock, [this] { return settled_; });
        lock.unlock();
        if (!fontsLoaded) FcInit();
    });
}

SkinPreload::~SkinPreload() {
    EnvironmentSettled();
    if (thread_.joinable()) thread_.join();
    predecoded_pictures::Discard();
}

bool SkinPreload::Settled() {
    std::lock_guard lock(mutex_);
    return settled_;
}

void SkinPreload::EnvironmentSettled() {
    {
        std::lock_guard lock(mutex_);
        settled_ = true;
    }
    settledChanged_.notify_all();
}

}  // namespace skinui

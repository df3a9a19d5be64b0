#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace skinui {

// Start-up work of the skin framework that needs no display, done on a thread
// of its own so that it runs beside GTK's start-up instead of after it: the
// shared skin archive is unpacked up to the pictures named, which are then
// decoded (predecoded_pictures.h: the first page's background, which the
// first paint would otherwise decode), then the rest is unpacked and the font
// configuration loaded. The window gets the archive while it is unpacked and
// waits only for the entries it looks up (or unpacks the archive itself,
// should it come first); its look-up of those pictures waits for them.
//
// Loading fonts reads the environment, which GtkHost::Open changes while GTK
// starts; the fonts wait for EnvironmentSettled(). Destroying the object lets
// them go on, waits for the thread and releases the pictures nobody took.
class SkinPreload {
public:
    SkinPreload(std::string_view resourceType, int resourceId,
                std::vector<std::string> pictures = {});
    ~SkinPreload();
    SkinPreload(const SkinPreload&) = delete;
    SkinPreload& operator=(const SkinPreload&) = delete;

    void EnvironmentSettled();

private:
    bool Settled();

    std::mutex mutex_;
    std::condition_variable settledChanged_;
    bool settled_ = false;
    std::thread thread_;
};

}  // namespace skinui

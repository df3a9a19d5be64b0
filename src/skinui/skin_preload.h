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
// shared skin archive is unpacked, the pictures named are decoded
// (predecoded_pictures.h: the first page's background, which the first paint
// would otherwise decode), then the font configuration is loaded. The
// window's own look-up of the archive waits for the unpacking (or does it
// itself, should it come first), and so does its look-up of those pictures.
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
    std::mutex mutex_;
    std::condition_variable settledChanged_;
    bool settled_ = false;
    std::thread thread_;
};

}  // namespace skinui

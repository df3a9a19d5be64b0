#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace skinui {

// Start-up work of the skin framework that needs no display, done on a thread
// of its own so that it runs beside GTK's start-up instead of after it: the
// shared skin archive is unpacked, then the font configuration is loaded. The
// window's own look-up of the archive waits for the unpacking (or does it
// itself, should it come first).
//
// Loading fonts reads the environment, which GtkHost::Open changes while GTK
// starts; the fonts wait for EnvironmentSettled(). Destroying the object lets
// them go on and waits for the thread.
class SkinPreload {
public:
    SkinPreload(std::string_view resourceType, int resourceId);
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

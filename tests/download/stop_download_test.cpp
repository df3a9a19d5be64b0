// Stopping a download in flight, for the three downloaders: the run ends at
// once whatever the server does, nothing of it stays on disk, no event comes
// after Stop() has returned, and a later Start() downloads afresh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "download/curl_downloader.h"
#include "download/download_run.h"
#include "download/downloader_factory.h"
#include "download/integrity_check.h"
#include "download/mt_curl_downloader.h"
#include "download/package_fixture.h"
#include "download/winhttp_downloader.h"
#include "support/background_process.h"
#include "support/download_service.h"
#include "support/minisign_key.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::DownloadService;

namespace {

// One downloader of a download type, owned here.
class Downloader {
public:
    // By default with the installer's own limits, 60 s each.
    Downloader(int type, EventCallback callback, const std::string& url, const fs::path& output,
               const DownloadSettings& settings = {}) {
        if (type == 1) {
            one_ = std::make_unique<CCurlDownloader>(callback, url, output.string(), settings);
        } else if (type == 2) {
            two_ = std::make_unique<WinHttpDownloader>(callback, url, output.string(), settings);
        } else {
            three_ = std::make_unique<CMTCurlDownloader>(callback, url, output.string(), settings);
        }
    }
    CDownloader* operator->() {
        if (one_) return one_.get();
        if (two_) return two_.get();
        return three_.get();
    }

private:
    std::unique_ptr<CCurlDownloader> one_;
    std::unique_ptr<WinHttpDownloader> two_;
    std::unique_ptr<CMTCurlDownloader> three_;
};

// Keeps the events and says which came after Stop() returned; restarts the
// downloader on 1005 from inside the callback, as the orchestrator does.
class Events {
public:
    EventCallback Callback() {
        return [this](int32_t code, double, std::string_view) {
            CDownloader* restart = nullptr;
            {
                std::lock_guard lock(mutex_);
                codes_.push_back(code);
                if (stopReturned_) late_.push_back(code);
                if (code == DL_CODE_RETRY) restart = downloader_;
            }
            changed_.notify_all();
            if (restart) restart->Start();
        };
    }
    void Restarts(CDownloader* downloader) {
        std::lock_guard lock(mutex_);
        downloader_ = downloader;
    }
    bool WaitFor(int32_t code, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
        });
    }
    void StopReturned() {
        std::lock_guard lock(mutex_);
        stopReturned_ = true;
    }
    void Restarted() {
        std::lock_guard lock(mutex_);
        stopReturned_ = false;
        codes_.clear();
    }
    std::vector<int32_t> Late() {
        std::lock_guard lock(mutex_);
        return late_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int32_t> codes_;
    std::vector<int32_t> late_;
    bool stopReturned_ = false;
    CDownloader* downloader_ = nullptr;
};

// Waits until the service has seen a request of the method.
bool WaitForRequest(const DownloadService& service, const std::string& method) {
    for (int i = 0; i < 3000; ++i) {
        if (!service.Requests(method).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct StopCase {
    std::string name;
    std::vector<std::string> service;  // faults for the first request(s)
    std::string waitFor;               // "progress", or the method of a request
};

}  // namespace

// Stop() ends the run long before the server's silence would (the limits
// here are the installer's own 60 s); two threads stop at once.
TEST(StopDownloadTest, EndsTheRunAndLeavesNothingBehind) {
    const StopCase cases[] = {
        {"live transfer", {"--rate", "300000"}, "progress"},
        {"silent before the status line",
         {"--stall-before-status", "--stall-status-times", "1"},
         "HEAD"},
        {"silent in the body", {"--stall-after", "200000"}, "GET"},
    };
    int index = 0;
    for (const StopCase& c : cases) {
        for (int type : {1, 2, 3}) {
            // The single-stream and the system-stack downloader begin with a
            // GET or a HEAD of their own.
            std::string waitFor = c.waitFor;
            if (type == 2 && waitFor == "HEAD") waitFor = "GET";
            SCOPED_TRACE(c.name + ", type " + std::to_string(type));
            PackageFixture fixture =
                MakePackageFixture(kMiB + 1000, "stop" + std::to_string(++index));
            DownloadService service(fixture.package, c.service);
            Events events;
            Downloader downloader(type, events.Callback(), service.Url(), fixture.output);
            events.Restarts(downloader.operator->());

            downloader->Start();
            if (waitFor == "progress") {
                ASSERT_TRUE(events.WaitFor(DL_CODE_PROGRESS));
            } else {
                ASSERT_TRUE(WaitForRequest(service, waitFor));
            }
            const auto began = std::chrono::steady_clock::now();
            std::thread other([&] { downloader->Stop(); });
            downloader->Stop();
            other.join();
            events.StopReturned();
            EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
            EXPECT_THAT(FileNames(fixture.output.parent_path()), IsEmpty());

            // The stopped run sends nothing more; a new one downloads afresh
            // (the fault was for the first request only, or the rate is slow
            // but steady).
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_THAT(events.Late(), IsEmpty());
            events.Restarted();
            downloader->Start();
            ASSERT_TRUE(events.WaitFor(DL_CODE_SUCCESS, std::chrono::seconds(60)));
            downloader->Stop();  // after success the package stays
            EXPECT_EQ(GetFileMd5(fixture.output.string()), fixture.md5);
        }
    }
}

// A stop while the package's signature is being fetched from a server that
// never answers ends that fetch too, instead of waiting out its time limit.
TEST(StopDownloadTest, EndsTheFetchOfTheSignature) {
    const testsupport::MinisignKey key("maker");
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        PackageFixture fixture = MakePackageFixture(kMiB + 11, "signed" + std::to_string(type));
        key.Sign(fixture.package);
        DownloadService service(fixture.package, {"--signature-fault", "stall"});
        DownloadSettings settings;
        settings.packagePublicKey = key.PublicKey();
        Events events;
        Downloader downloader(type, events.Callback(), service.Url(), fixture.output, settings);
        downloader->Start();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (const auto& request : service.Requests("GET")) {
                if (request.find(".minisig") != std::string::npos) return true;
            }
            return false;
        }));

        const auto began = std::chrono::steady_clock::now();
        downloader->Stop();
        events.StopReturned();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_THAT(FileNames(fixture.output.parent_path()), IsEmpty());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_THAT(events.Late(), IsEmpty());
    }
}

// Stop() when nothing runs does nothing harmful, and a restart asked for by a
// run being stopped does not begin.
TEST(StopDownloadTest, IgnoresARestartFromAStoppedRun) {
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        PackageFixture fixture = MakePackageFixture(kMiB + 5, "restart" + std::to_string(type));
        DownloadService service(fixture.package, {"--folder", "0123456789abcdef0123456789abcdef"});
        std::mutex mutex;
        std::condition_variable changed;
        bool retryAsked = false;
        CDownloader* self = nullptr;
        std::vector<int32_t> late;
        bool stopReturned = false;
        auto callback = [&](int32_t code, double, std::string_view) {
            std::unique_lock lock(mutex);
            if (stopReturned) late.push_back(code);
            if (code != DL_CODE_RETRY) return;
            retryAsked = true;
            changed.notify_all();
            lock.unlock();
            // Give Stop() its chance to begin first; either order must hold.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            self->Start();
        };
        Downloader downloader(type, callback, service.Url(), fixture.output);
        self = downloader.operator->();
        downloader->Stop();

        downloader->Start();
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(30), [&] { return retryAsked; }));
        }
        downloader->Stop();
        {
            std::lock_guard lock(mutex);
            stopReturned = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard lock(mutex);
        EXPECT_THAT(late, IsEmpty());
        EXPECT_THAT(FileNames(fixture.output.parent_path()), IsEmpty());
    }
}

// A program that ends without needing its downloads stops them all at once.
TEST(StopDownloadTest, StopDownloadersEndsEveryRun) {
    PackageFixture fixture = MakePackageFixture(kMiB + 7, "all");
    DownloadService service(fixture.package, {"--rate", "200000"});
    std::vector<fs::path> outputs;
    std::vector<Events> events(3);
    for (int type : {1, 2, 3}) {
        outputs.push_back(testsupport::NewFolder("all-type" + std::to_string(type)) / "p.exe");
        CreateDownloader(type, events[type - 1].Callback(), service.Url(), outputs.back().string(),
                         DownloadSettings{})
            ->Start();
    }
    for (auto& e : events) ASSERT_TRUE(e.WaitFor(DL_CODE_PROGRESS));

    const auto began = std::chrono::steady_clock::now();
    StopDownloaders();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    for (auto& e : events) e.StopReturned();
    for (const auto& output : outputs) {
        EXPECT_THAT(FileNames(output.parent_path()), IsEmpty()) << output;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& e : events) EXPECT_THAT(e.Late(), IsEmpty());
}

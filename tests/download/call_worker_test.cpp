#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "download/call_worker.h"

namespace {

// Says when the last owner has let it go.
struct Owned {
    explicit Owned(std::promise<void>* released) : released(released) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { released->set_value(); }
    std::promise<void>* released;
};

}  // namespace

TEST(CallWorkerTest, RunsEachCallOnItsThreadAndWaitsForIt) {
    CallWorker worker;
    std::thread::id first;
    std::thread::id second;
    EXPECT_TRUE(worker.Run([&] { first = std::this_thread::get_id(); }));
    EXPECT_TRUE(worker.Run([&] { second = std::this_thread::get_id(); }));
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second);
}

// A call that does not return is given up: the caller goes on at once, and
// the call, once it returns, lets go of what it owns.
TEST(CallWorkerTest, AbandonEndsTheWaitForABlockedCall) {
    std::promise<void> entered;
    std::promise<void> unblock;
    std::promise<void> released;
    auto owned = std::make_shared<Owned>(&released);
    std::shared_future<void> gate = unblock.get_future().share();
    {
        CallWorker worker;
        std::thread stopper([&] {
            entered.get_future().wait();
            worker.Abandon();
        });
        EXPECT_FALSE(worker.Run([owned, gate, &entered] {
            entered.set_value();
            gate.wait();
        }));
        stopper.join();
        EXPECT_FALSE(worker.Run([] { ADD_FAILURE() << "a call began after Abandon"; }));
    }
    owned.reset();
    auto done = released.get_future();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    unblock.set_value();
    done.wait();
}

#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs blocking calls, one at a time, on a thread of its own, so that the
// caller can stop waiting for one that does not return. A call that is given
// up goes on to its end on that thread, which then ends by itself; whatever
// the call touches must therefore be owned by the call (captured by value or
// through shared ownership), never borrowed from the caller.
class CallWorker {
public:
    CallWorker();
    // Gives up the call in flight, if any; the thread ends after it.
    ~CallWorker();
    CallWorker(const CallWorker&) = delete;
    CallWorker& operator=(const CallWorker&) = delete;

    // Runs `call` on the worker's thread and waits for it. False when the
    // call was given up (Abandon), before or while it ran.
    bool Run(std::function<void()> call);

    // From any thread: Run returns at once, now and from then on.
    void Abandon();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::function<void()> call;  // the call waiting to run
        bool running = false;        // a call was handed over and has not ended
        bool abandoned = false;
    };
    static void Serve(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    bool inline_ = false;  // no thread could be made
};

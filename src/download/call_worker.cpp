#include "download/call_worker.h"

#include <system_error>

CallWorker::CallWorker() : shared_(std::make_shared<Shared>()) {
    // The thread keeps the shared state for as long as it runs; nobody waits
    // for it. Without a thread the calls run on the caller's.
    try {
        std::thread(Serve, shared_).detach();
    } catch (const std::system_error&) {
        inline_ = true;
    }
}

CallWorker::~CallWorker() {
    Abandon();
}

bool CallWorker::Run(std::function<void()> call) {
    if (inline_) {
        call();
        return true;
    }
    std::unique_lock lock(shared_->mutex);
    if (shared_->abandoned) return false;
    shared_->call = std::move(call);
    shared_->running = true;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [this] { return !shared_->running || shared_->abandoned; });
    return !shared_->running;
}

void CallWorker::Abandon() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->abandoned = true;
    }
    shared_->changed.notify_all();
}

void CallWorker::Serve(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->call || shared->abandoned; });
        if (shared->abandoned) return;  // no call begins once given up
        std::function<void()> call = std::move(shared->call);
        shared->call = nullptr;
        lock.unlock();
        call();
        call = nullptr;  // what the call owns goes with it
        lock.lock();
        shared->running = false;
        shared->changed.notify_all();
        if (shared->abandoned) return;
    }
}

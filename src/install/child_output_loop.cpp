#include "install/child_output_loop.h"

#include <memory>
#include <string>

#include "app/debug_log.h"
#include "install/status_line_reader.h"
#include "install/utils_exception.h"

namespace {
// How often the child's end is looked for while it is quiet, and how long a
// line cut short waits for its rest.
constexpr int kPollIntervalMs = 100;
// How long a quiet child is waited for when its end wakes the wait and
// nothing else is due: a package that works without a word for minutes costs
// no more than a look a second.
constexpr int kQuietWaitMs = 1000;
// How much output left behind by an ended child is still read at most.
constexpr size_t kLeftoverLimit = 1024 * 1024;
// How long a child asked to end has before it is killed.
constexpr std::chrono::seconds kKillGrace{2};

using Clock = std::chrono::steady_clock;

// Makes a child that outstays its time end: first asked, then killed.
class LingerWatch {
public:
    explicit LingerWatch(std::chrono::milliseconds limit) : limit_(limit) {}

    bool Armed() const { return seen_ && stage_ < 2; }

    void VerdictSeen() {
        if (seen_) return;
        seen_ = true;
        verdictAt_ = Clock::now();
    }

    void Check(ChildProcess& child) {
        if (!seen_) return;
        const Clock::duration since = Clock::now() - verdictAt_;
        if (stage_ == 0 && since >= limit_) {
            DEBUG_LOG("process %d still runs after its final line: ending it", child.Id());
            child.EndGroup(platform::GroupEnd::Ask);
            stage_ = 1;
        } else if (stage_ == 1 && since >= limit_ + kKillGrace) {
            child.EndGroup(platform::GroupEnd::Now);
            stage_ = 2;
        }
    }

private:
    std::chrono::milliseconds limit_;
    bool seen_ = false;
    Clock::time_point verdictAt_;
    int stage_ = 0;
};

}  // namespace

platform::ProcessExit FollowChildOutput(ChildProcess& child,
                                        const std::function<void(std::string_view)>& onChunk) {
    std::string chunk;
    const int wait = child.SeesEndWhileWaiting() ? kQuietWaitMs : kPollIntervalMs;
    while (!child.ExitStatus()) {
        if (child.ReadOutput(chunk, wait) == ChildProcess::Output::Chunk) {
            onChunk(chunk);
        }
    }
    size_t leftover = 0;
    while (leftover < kLeftoverLimit && child.ReadOutput(chunk, 0) == ChildProcess::Output::Chunk) {
        leftover += chunk.size();
        onChunk(chunk);
    }
    return child.Wait();
}

platform::ProcessExit FollowChildStatus(ChildProcess& child,
                                        const std::function<unsigned()>& codePage,
                                        const std::function<bool(std::string_view)>& onText,
                                        std::chrono::milliseconds lingerLimit) {
    StatusLineReader lines;
    LingerWatch linger(lingerLimit);
    const auto hand = [&](const std::string& text) {
        if (!text.empty() && onText(text)) linger.VerdictSeen();
    };

    std::string chunk;
    while (!child.ExitStatus()) {
        // Short looks while a line waits for its rest or the linger watch runs.
        const bool due = lines.HasPending() || linger.Armed() || !child.SeesEndWhileWaiting();
        switch (child.ReadOutput(chunk, due ? kPollIntervalMs : kQuietWaitMs)) {
            case ChildProcess::Output::Chunk:
                hand(lines.Take(chunk, codePage()));
                break;
            case ChildProcess::Output::Idle:
                hand(lines.Flush(codePage(), false));
                break;
            case ChildProcess::Output::Ended:
                hand(lines.Flush(codePage(), true));
                break;
        }
        linger.Check(child);
    }
    size_t leftover = 0;
    while (leftover < kLeftoverLimit && child.ReadOutput(chunk, 0) == ChildProcess::Output::Chunk) {
        leftover += chunk.size();
        hand(lines.Take(chunk, codePage()));
    }
    hand(lines.Flush(codePage(), true));

    const std::optional<platform::ProcessExit> exit = child.ExitStatus();
    if (exit && exit->signalled) child.EndGroup(platform::GroupEnd::Now);
    return child.Wait();
}

std::optional<platform::ProcessExit> RunStatusChild(
    const std::string& program, const std::string& arguments,
    const std::function<unsigned()>& codePage, const std::function<bool(std::string_view)>& onText,
    std::chrono::milliseconds lingerLimit) {
    std::unique_ptr<ChildProcess> child;
    try {
        child = std::make_unique<ChildProcess>();
        child->Start(program, arguments);
    } catch (const Utils::Exception&) {
        return std::nullopt;
    }
    const platform::ProcessExit exit = FollowChildStatus(*child, codePage, onText, lingerLimit);
    child->Close();
    return exit;
}

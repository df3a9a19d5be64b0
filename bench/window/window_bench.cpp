// The window benchmark's driver: starts the bare GTK window and the installer
// in turn on the display in DISPLAY, times each from its start to its first
// complete frame, and measures the processor time each uses while it sits on
// a page. window_bench.sh sets the stage (X server, download service) and
// calls it:
//
//   window-bench --bare PROGRAM --picture PNG --installer PROGRAM --url URL
//                --package-pid FILE [--runs N] [--cpu-runs N] [--cpu-seconds S]
//                [--x-server-pid PID]
//
// The programs report their first frame through TARVO_FIRST_FRAME_FILE (see
// src/skinui/gtk_first_frame.h); here it names a FIFO.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Runs each program under test as a child whose environment names a FIFO, and turns the time it
// writes there for its first frame into a delay by subtracting the monotonic time taken just
// before spawning. Program owns one child's pid and stops it on destruction. FrameFifo owns a
// temporary folder and FIFO for the whole Bench, so one reader serves every start in turn. Bench
// opens the X display, runs the first-frame starts, then the processor-use rounds, and prints
// medians against fixed goals. Processor use comes from /proc tick counts read before and after a
// sleep, for the program and optionally the X server.
extern char** environ;

namespace {

// Where the quick-install button sits in the installer's 600x400 window.
constexpr int kInstallButtonX = 300;
// Window-relative pixels; ClickAt translates them to root coordinates.
constexpr int kInstallButtonY = 202;
// Time for work a program does just after its first frame, before idling is measured.
constexpr int kSettleMs = 2000;

// xServer stays 0 when no --x-server-pid is given, and CpuPercent then reports 0 for it instead of
// reading /proc.
struct Options {
    std::string bare, picture, installer, url, packagePid;
    int runs = 7;
    int cpuRuns = 3;
    double cpuSeconds = 10;
    pid_t xServer = 0;
};

// A monotonic clock, so changes to the wall clock cannot skew a delay; tv_sec 2 and tv_nsec 5 give
// 2000000005.
int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// A program under measurement: started with the first-frame FIFO in its environment.
class Program {
public:
    // Copies the environment but drops any inherited TARVO_FIRST_FRAME_FILE, so the FIFO entry is
    // the only one; 23 is the length of "TARVO_FIRST_FRAME_FILE=".
    Program(const std::vector<std::string>& argv, const std::string& fifo) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "TARVO_FIRST_FRAME_FILE=", 23) != 0) env.emplace_back(*e);
        }
        env.push_back("TARVO_FIRST_FRAME_FILE=" + fifo);
        std::vector<char*> args, envp;
        // posix_spawn takes char* arrays; the strings behind them live in argv and env until
        // spawning returns.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // Taken before spawning, so process creation counts toward the first-frame delay.
        startNs_ = NowNs();
        // posix_spawn does no PATH search, so args[0] must be a usable path.
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) {
            Fail("cannot start " + argv[0]);
        }
    }
    ~Program() { Stop(); }
    pid_t Pid() const { return pid_; }
    int64_t StartNs() const { return startNs_; }
    // Reaps the child once it has exited and sets pid_ to 0, so Stop and the destructor then do
    // nothing and no signal goes to a reaped pid.
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        return true;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Gives SIGTERM up to 200 × 10 ms, about 2 s, before falling back to SIGKILL.
        for (int i = 0; i < 200 && Running(); ++i) SleepMs(10);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    int64_t startNs_ = 0;
};

// The FIFO the programs write their first-frame time into.
class FrameFifo {
public:
    // mkdtemp makes a private folder, so the FIFO name cannot clash with another run's.
    FrameFifo() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/window-bench.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) Fail("cannot make a temporary folder");
        folder_ = buffer.data();
        path_ = folder_ + "/first-frame";
        if (mkfifo(path_.c_str(), 0600) != 0) Fail("cannot make " + path_);
        // Read and write: the FIFO never reports an end while we hold it.
        fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) Fail("cannot open " + path_);
    }
    // The FIFO is unlinked before rmdir, which only removes an empty folder.
    ~FrameFifo() {
        close(fd_);
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }
    // The next reported time, or 0 when none came within the limit.
    int64_t Next(int limitMs, Program& program) {
        // The limit in nanoseconds; 20000 ms becomes 2e10.
        const int64_t end = NowNs() + limitMs * 1000000LL;
        while (NowNs() < end) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 50 ms per pass, so an exited program is noticed within about that
            // time.
            if (poll(&p, 1, 50) > 0) {
                char chunk[64];
                const ssize_t got = read(fd_, chunk, sizeof chunk);
                if (got > 0) pending_.append(chunk, static_cast<size_t>(got));
            }
            // A report may arrive split over several reads, or together with another, so bytes
            // past the first newline stay in pending_ for the next call. A line that is not a
            // number makes stoll throw, which main reports.
            const size_t newline = pending_.find('\n');
            if (newline != std::string::npos) {
                const int64_t value = std::stoll(pending_.substr(0, newline));
                pending_.erase(0, newline + 1);
                return value;
            }
            // Returns as soon as the program has gone without a full line, rather than waiting out
            // the limit.
            if (!program.Running()) return 0;
        }
        return 0;
    }

private:
    std::string folder_, path_, pending_;
    int fd_ = -1;
};

// utime + stime of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
    // Fields are counted from after the last ')' because the process name in field 2 may hold
    // spaces or parentheses. In "123 (a b) S 1 …", skipping ") " leaves "S" as field 3.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) Fail("cannot read the times of process " + std::to_string(pid));
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::stoll(field);
        if (index == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

// Per cent of one core that the processes used over `seconds`.
std::vector<double> CpuPercent(const std::vector<pid_t>& pids, double seconds) {
    // With 100 ticks per second, 50 ticks used over 10 s give 100 × 50 / 100 / 10 = 5 %.
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::vector<long long> before;
    for (pid_t pid : pids) before.push_back(pid > 0 ? CpuTicks(pid) : 0);
    const int64_t start = NowNs();
    SleepMs(static_cast<int>(seconds * 1000));
    // Divides by the measured time, not the requested one, so oversleeping does not inflate the
    // figure.
    const double elapsed = (NowNs() - start) / 1e9;
    std::vector<double> percent;
    for (size_t i = 0; i < pids.size(); ++i) {
        const long long used = pids[i] > 0 ? CpuTicks(pids[i]) - before[i] : 0;
        percent.push_back(100.0 * used / ticksPerSecond / elapsed);
    }
    return percent;
}

// Takes a copy, so sorting leaves the caller's values alone. An even count averages the two middle
// values: {3,1,4,2} gives (2+3)/2 = 2.5. Empty gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The shown top-level X window of a process (GTK sets _NET_WM_PID).
Window FindWindowOf(Display* display, pid_t pid) {
    // Looks only at viewable direct children of the root and returns the first whose single 32-bit
    // _NET_WM_PID matches, or 0 if none does.
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1 && format == 32) {
            // Xlib hands back format-32 property data as an array of long, hence the unsigned long
            // read.
            if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
                found = children[i];
            }
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

// Moves the pointer, then presses and releases button 1. XSync after each step makes the server
// handle them in order, and the pauses give the program time to react to the hover and the press.
void ClickAt(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
    SleepMs(50);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    SleepMs(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    // The pointer goes away again, so that no hover effect stays.
    XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
    XSync(display, False);
}

// 0 when the file is missing or holds no number, which InstallingCpu takes as "not yet".
pid_t ReadPid(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    if (in >> pid) return static_cast<pid_t>(pid);
    return 0;
}

class Bench {
public:
    // Fails before any program starts if there is no display or no XTEST, which ClickAt needs.
    explicit Bench(Options options) : o_(std::move(options)) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) Fail("cannot open the display; run window_bench.sh");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
            Fail("the X server has no XTEST");
    }
    ~Bench() { XCloseDisplay(display_); }

    std::vector<std::string> BareArgs() const { return {o_.bare, o_.picture}; }
    std::vector<std::string> InstallerArgs() const {
        return {o_.installer, "-downloadurl=" + o_.url};
    }

    // Milliseconds from the start to the first complete frame.
    double FirstFrameMs(const std::vector<std::string>& args, const char* label) {
        Program program(args, fifo_.Path());
        const int64_t frame = fifo_.Next(20000, program);
        if (frame == 0) Fail(std::string(label) + " showed no frame");
        // Stopped before returning, so the next start begins without this program running.
        program.Stop();
        SleepMs(300);  // the X server forgets the window
        // The reported frame time minus the spawn time, converted from ns to ms.
        return (frame - program.StartNs()) / 1e6;
    }

    // Processor use on the first page: the program's and the X server's.
    std::pair<double, double> IdleCpu(const std::vector<std::string>& args, const char* label) {
        Program program(args, fifo_.Path());
        if (fifo_.Next(20000, program) == 0) Fail(std::string(label) + " showed no frame");
        SleepMs(kSettleMs);
        // The first share is the program's, the second the X server's.
        const auto percent = CpuPercent({program.Pid(), o_.xServer}, o_.cpuSeconds);
        program.Stop();
        SleepMs(300);
        return {percent[0], percent[1]};
    }

    // Processor use on the installing page, with a package that stays in its
    // install phase.
    std::pair<double, double> InstallingCpu() {
        // Removes any earlier pid file, so an old package's pid is not taken for this run's.
        unlink(o_.packagePid.c_str());
        Program program(InstallerArgs(), fifo_.Path());
        if (fifo_.Next(20000, program) == 0) Fail("the installer showed no frame");
        const Window window = FindWindowOf(display_, program.Pid());
        if (!window) Fail("cannot find the installer's window");
        ClickAt(display_, window, kInstallButtonX, kInstallButtonY);
        pid_t package = 0;
        // Polls up to 3000 × 10 ms, about 30 s, and stops early if the installer exits.
        for (int i = 0; i < 3000 && !(package = ReadPid(o_.packagePid)); ++i) {
            if (!program.Running()) break;
            SleepMs(10);
        }
        if (!package) Fail("the installer did not reach its installing page");
        SleepMs(kSettleMs);
        const auto percent = CpuPercent({program.Pid(), o_.xServer}, o_.cpuSeconds);
        program.Stop();
        // A negative pid signals the whole process group.
        kill(-package, SIGKILL);  // the package leads its own process group
        kill(package, SIGKILL);
        SleepMs(300);
        return {percent[0], percent[1]};
    }

    void Run() {
        std::vector<double> bare, installer;
        // Even runs start the bare window first and odd runs the installer first.
        for (int run = 0; run < o_.runs; ++run) {
            // Alternate the order, so neither side always runs on a warmer system.
            if (run % 2 == 0) {
                bare.push_back(FirstFrameMs(BareArgs(), "the bare window"));
                installer.push_back(FirstFrameMs(InstallerArgs(), "the installer"));
            } else {
                installer.push_back(FirstFrameMs(InstallerArgs(), "the installer"));
                bare.push_back(FirstFrameMs(BareArgs(), "the bare window"));
            }
            std::fprintf(stderr, "run %d: bare %.1f ms, installer %.1f ms\n", run + 1, bare.back(),
                         installer.back());
        }
        std::vector<double> bareIdle, welcome, installing, bareX, welcomeX, installingX;
        // Each round measures the bare window, the welcome page and the installing page, in that
        // order.
        for (int run = 0; run < o_.cpuRuns; ++run) {
            const auto b = IdleCpu(BareArgs(), "the bare window");
            const auto w = IdleCpu(InstallerArgs(), "the installer");
            const auto i = InstallingCpu();
            bareIdle.push_back(b.first);
            bareX.push_back(b.second);
            welcome.push_back(w.first);
            welcomeX.push_back(w.second);
            installing.push_back(i.first);
            installingX.push_back(i.second);
            std::fprintf(stderr, "cpu run %d: bare %.2f %%, welcome %.2f %%, installing %.2f %%\n",
                         run + 1, b.first, w.first, i.first);
        }

        const double bareMs = Median(bare), installerMs = Median(installer);
        // For example, 230 ms over 200 ms gives 1.15, which meets the 1.20 goal.
        const double ratio = installerMs / bareMs;
        const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
        std::printf("first complete frame, median of %d starts (ms)\n", o_.runs);
        std::printf("  bare GTK window   %7.1f\n", bareMs);
        std::printf("  installer         %7.1f\n", installerMs);
        std::printf("  ratio             %7.2f   (goal <= 1.20: %s)\n", ratio,
                    verdict(ratio <= 1.2));
        std::printf("processor use over %.0f s, median of %d, %% of one core (X server beside)\n",
                    o_.cpuSeconds, o_.cpuRuns);
        std::printf("  bare GTK window, idle   %6.2f  (X %5.2f)\n", Median(bareIdle),
                    Median(bareX));
        // The last figure is the median over the goal: 0.30 % gives 1.50, a miss.
        std::printf("  welcome page, idle      %6.2f  (X %5.2f)   goal <= 0.20: %s, ratio %.2f\n",
                    Median(welcome), Median(welcomeX), verdict(Median(welcome) <= 0.2),
                    Median(welcome) / 0.2);
        std::printf("  installing page         %6.2f  (X %5.2f)   goal <= 1.50: %s, ratio %.2f\n",
                    Median(installing), Median(installingX), verdict(Median(installing) <= 1.5),
                    Median(installing) / 1.5);
    }

private:
    Options o_;
    Display* display_ = nullptr;
    FrameFifo fifo_;
};

// Every option takes the next argument as its value, and a repeated option keeps the last value.
// The counts and seconds are clamped to at least 1, so a non-number, which atoi or atof reads as
// 0, becomes 1.
Options ParseOptions(int argc, char** argv) {
    Options o;
    std::map<std::string, std::function<void(const char*)>> take{
        {"--bare", [&](const char* v) { o.bare = v; }},
        {"--picture", [&](const char* v) { o.picture = v; }},
        {"--installer", [&](const char* v) { o.installer = v; }},
        {"--url", [&](const char* v) { o.url = v; }},
        {"--package-pid", [&](const char* v) { o.packagePid = v; }},
        {"--runs", [&](const char* v) { o.runs = std::max(1, std::atoi(v)); }},
        {"--cpu-runs", [&](const char* v) { o.cpuRuns = std::max(1, std::atoi(v)); }},
        {"--cpu-seconds", [&](const char* v) { o.cpuSeconds = std::max(1.0, std::atof(v)); }},
        {"--x-server-pid", [&](const char* v) { o.xServer = static_cast<pid_t>(std::atoi(v)); }},
    };
    for (int i = 1; i < argc; ++i) {
        const auto it = take.find(argv[i]);
        // A known option given as the last argument, with no value after it, also fails here.
        if (it == take.end() || i + 1 >= argc)
            Fail(std::string("unknown or incomplete option ") + argv[i]);
        it->second(argv[++i]);
    }
    if (o.bare.empty() || o.picture.empty() || o.installer.empty() || o.url.empty() ||
        o.packagePid.empty()) {
        Fail("--bare, --picture, --installer, --url and --package-pid are needed");
    }
    return o;
}

}  // namespace

// Any exception from parsing, setup or measuring ends here with status 1. Unwinding runs the
// destructors, which stop a running child, remove the FIFO folder and close the display.
int main(int argc, char** argv) {
    try {
        Bench bench(ParseOptions(argc, argv));
        bench.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

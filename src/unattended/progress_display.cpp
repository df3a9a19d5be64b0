/*
 * Prints the unattended progress. FormatBar and FormatSpeed build the terminal line. Show redraws
 * that line in place only when it changes. Finish and ShowStage close the line before other
 * output.
 */
#include "unattended/progress_display.h"

#include "install/install_progress.h"

namespace {
constexpr int kBarWidth = 30;
}  // namespace

std::string ProgressDisplay::FormatSpeed(double bytesPerSecond) {
    const char* units[] = {"B/s", "KiB/s", "MiB/s", "GiB/s"};
    int unit = 0;
    // 1536 gives "1.5 KiB/s". Values under 1024 print without decimals, and GiB/s is the largest
    // unit.
    while (bytesPerSecond >= 1024.0 && unit < 3) {
        bytesPerSecond /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytesPerSecond, units[unit]);
    return text;
}

std::string ProgressDisplay::FormatBar(int percent, const std::string& suffix) {
    percent = InstallProgress::Clamp(percent);
    // The filled width rounds down: 50 gives 15 '#' and 15 '.', and 99 gives 29 '#'.
    const int filled = percent * kBarWidth / 100;
    std::string line = "正在安装中 [";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(kBarWidth - filled), '.');
    char number[16];
    std::snprintf(number, sizeof number, "] %3d%%", percent);
    line += number;
    if (!suffix.empty()) line += "  " + suffix;
    return line;
}

void ProgressDisplay::ShowDownload(int percent, double bytesPerSecond) {
    Show(percent, bytesPerSecond < 0 ? std::string() : FormatSpeed(bytesPerSecond));
}

void ProgressDisplay::ShowInstall(int percent) { Show(percent, std::string()); }

void ProgressDisplay::Show(int percent, const std::string& suffix) {
    percent = InstallProgress::Clamp(percent);
    if (!terminal_) {
        // Off a terminal, only a changed percentage prints; a new speed on its own prints nothing.
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        std::fprintf(out_, "progress %d%%\n", percent);
        std::fflush(out_);
        return;
    }
    std::string line = FormatBar(percent, suffix);
    // On a terminal the whole line is compared, so a new speed at the same percentage redraws the
    // line.
    if (line == lastLine_) return;
    // Pad over a longer line drawn before.
    std::string padded = line;
    if (padded.size() < lastLine_.size()) padded.append(lastLine_.size() - padded.size(), ' ');
    lastLine_ = std::move(line);
    lastPercent_ = percent;
    std::fprintf(out_, "\r%s", padded.c_str());
    std::fflush(out_);
    lineOpen_ = true;
}

void ProgressDisplay::Finish() {
    if (terminal_ && lineOpen_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    lineOpen_ = false;
}

void ProgressDisplay::ShowStage(const std::string& stage) {
    // lastPercent_ is kept, so off a terminal an unchanged percentage is not repeated after a
    // stage.
    Finish();
    std::fprintf(out_, "%s\n", stage.c_str());
    std::fflush(out_);
    // The bar starts afresh on the next line.
    lastLine_.clear();
}

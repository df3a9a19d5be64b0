#include "install/install_progress.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kInstallStep = 0.15;
constexpr double kInstallCeiling = 0.95;

// A share of the bar: within 0 to 1; what is not a number counts as nothing.
double ClampShare(double share) {
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

// A percentage truncated toward zero, clamped first: a value outside int
// (a package may report "Progress=1e300") must never reach the conversion.
int ToPercent(double percent) {
    if (std::isnan(percent)) return 0;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}
}  // namespace

InstallProgress::InstallProgress(double downloadScale)
    : downloadScale_(ClampShare(downloadScale)) {}

int InstallProgress::OnDownloadProgress(double fraction) const {
    return ToPercent(ClampShare(fraction) * downloadScale_ * 100.0);
}

int InstallProgress::OnInstallProgress(double fraction) {
    const double stepped = std::min(smoothedInstall_ + kInstallStep, kInstallCeiling);
    smoothedInstall_ = std::max(stepped, ClampShare(fraction));
    return ToPercent(((1.0 - downloadScale_) * smoothedInstall_ + downloadScale_) * 100.0);
}

int InstallProgress::Clamp(int percent) {
    return std::clamp(percent, 0, 100);
}

/*
 * Checks the system probes: the network check, an elapsed-seconds clock fed with millisecond
 * ticks, the OS version name, and whether the process is a 32-bit guest on a 64-bit kernel. The
 * network test sets a variable that forces each connectivity answer. The personality test reruns
 * this executable under setarch i686 and reads what the child prints.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/utsname.h>
#endif

#include <iostream>

#include "app/check_network.h"
#include "app/elapsed_clock.h"
#include "app/version_probes.h"
#include "platform/process_info.h"
#include "support/environment.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace {

TEST(CheckNetworkTest, VerdictsAndFlags) {
    struct Case {
        const char* connectivity;
        uint32_t expected;
    } cases[] = {
        {"none", 1u << 16},
        {"local", (2u << 16) | Utils::kConnectivitySubnet},
        {"limited", (2u << 16) | Utils::kConnectivityLocalNetwork},
        {"full", Utils::kConnectivityInternet},
    };
    // The verdict sits in the upper 16 bits, 1 for none and 2 for local or limited, and the lower
    // bits say what was reached. Full connectivity leaves the verdict at 0, so only that answer
    // stays at or below 65535.
    for (const Case& c : cases) {
        testsupport::SetVariable("TARVO_CONNECTIVITY", c.connectivity);
        const uint32_t answer = Utils::CheckNetwork();
        EXPECT_EQ(answer, c.expected) << c.connectivity;
        EXPECT_EQ(answer > 65535, std::string(c.connectivity) != "full");
    }
}

TEST(CheckNetworkTest, AsksTheSystemMonitor) {
    // Whatever this machine's network is, the answer is one of the known ones.
    const uint32_t answer = Utils::CheckNetwork();
    EXPECT_LE(answer >> 16, 2u);
}

TEST(ElapsedClockTest, CountsSecondsFromTheStart) {
    ElapsedClock clock;
    EXPECT_EQ(clock.SecondsAt(5000), 0.0f);
    // Ticks are milliseconds, so (91000 - 1000) / 1000 = 90 seconds; before StartAt, any tick
    // reads 0.
    clock.StartAt(1000);
    EXPECT_EQ(clock.SecondsAt(91000), 90.0f);
    // The difference is taken unsigned, so going from UINT32_MAX - 499 to 500 counts as 1000
    // ticks, which is one second.
    clock.StartAt(UINT32_MAX - 499);  // the tick count wraps
    EXPECT_EQ(clock.SecondsAt(500), 1.0f);
}

#ifdef _WIN32
TEST(VersionProbeTest, ReportsThisSystem) {
    // RtlGetVersion's numbers, named by the version table.
    const platform::OsVersion version = GetOsVersionName();
    EXPECT_EQ(version.family, "Windows");
    EXPECT_FALSE(version.name.empty());
}

TEST(Wow64ProbeTest, ThisProcessIsNative) {
    EXPECT_EQ(platform::KernelMachine(), "x86_64");
    EXPECT_FALSE(IsWow64());
}
#else
TEST(VersionProbeTest, ReportsThisSystem) {
    const platform::OsVersion version = GetOsVersionName();
    EXPECT_EQ(version.family, "Linux");
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(version.name, names.release);
}

#endif

TEST(Wow64ProbeTest, OnlyA32BitProcessOnA64BitKernelIsAGuest) {
    const struct {
        unsigned bits;
        const char* machine;
        bool guest;
    } cases[] = {
        {32, "x86_64", true}, {32, "aarch64", true}, {32, "ppc64le", true},
        {32, "s390x", true},  {32, "i686", false},   {32, "armv7l", false},
        {32, "", false},      {64, "x86_64", false}, {64, "aarch64", false},
    };
    // Only a 32-bit process on a 64-bit machine name counts as a guest; a 32-bit machine name, an
    // empty name and any 64-bit process do not.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsWow64Machine(c.bits, c.machine), c.guest)
            << c.bits << " on " << c.machine;
    }
}

// uname and a 32-bit personality are Linux's.
#ifndef _WIN32
TEST(Wow64ProbeTest, AsksTheKernelNotThePersonality) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    const std::string machine = platform::KernelMachine();
    EXPECT_EQ(machine, names.machine);
    EXPECT_EQ(IsWow64(), platform::IsWow64Machine(sizeof(void*) * 8, machine));
    // A 64-bit build can never be a guest.
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(IsWow64());
    }

    // Under a 32-bit personality uname answers "i686"; the kernel stays what it is.
    if (machine != "x86_64") GTEST_SKIP() << "the 32-bit personality check needs an x86_64 kernel";
    // The child is this executable under setarch's i686 personality, limited to the
    // Wow64ProbeChild test and given the marker variable.
    const testsupport::ProcessResult child =
        testsupport::RunProcess({"/usr/bin/setarch", "i686", platform::ExecutablePath(),
                                 "--gtest_filter=Wow64ProbeChild.*"},
                                testsupport::WithEnvironment({{testsupport::kChildMarker, "1"}}));
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    // KernelMachine must still report x86_64 while uname reports i686, so it does not rely on
    // uname's machine field.
    EXPECT_NE(child.out.find("uname i686, kernel x86_64"), std::string::npos) << child.out;
}

// Prints what uname and the kernel say, inside the process the test above starts.
TEST(Wow64ProbeChild, PrintsTheMachineNames) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    std::cout << "uname " << names.machine << ", kernel " << platform::KernelMachine() << std::endl;
}
#endif

}  // namespace

// The account probes on Windows: the account database through NetUserGetInfo,
// the console session's user.

#include <windows.h>

#include <gtest/gtest.h>

#include "install/account_probes.h"
#include "platform/win32/wide_text.h"

namespace {

TEST(AccountProbes, UnknownAccountsAdministerNothing) {
    for (const std::string name : {"", "no-such-user-vantyx", "Vantyx\\no one"}) {
        EXPECT_FALSE(Utils::IsAdminAccount(name)) << name;
    }
}

TEST(AccountProbes, ConsoleUserIsThisProcessesUser) {
    wchar_t buffer[257];
    DWORD size = 257;
    ASSERT_TRUE(::GetUserNameW(buffer, &size));
    std::string name = "stale";
    ASSERT_TRUE(Utils::GetConsoleUserName(name));
    EXPECT_EQ(name, platform::win32::Narrow(std::wstring(buffer, size - 1)));
}

}  // namespace

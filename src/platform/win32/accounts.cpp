/*
 * Answers account questions on Windows: whether this process runs elevated, whether a named local
 * account has administrator privilege, and who the console user is. Each function asks the system
 * afresh and frees whatever the system allocated before returning. Any failing call yields false
 * or nullopt rather than an error.
 */
#include "platform/accounts.h"

#include <windows.h>

#include <lm.h>
#include <wtsapi32.h>

#include "platform/win32/wide_text.h"

namespace platform {

bool RunsElevated() {
    // Membership of the token in the Administrators group; with UAC, only an
    // elevated token has it enabled.
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
        return false;
    }
    BOOL member = FALSE;
    // A failed membership check counts as not a member, and the SID is still freed afterwards.
    if (!::CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    ::FreeSid(administrators);
    return member != FALSE;
}

// Asks the local machine (null server) at info level 1. Any lookup failure, an unknown user
// included, reads as not an administrator.
bool IsAdministratorAccount(const std::string& userName) {
    if (userName.empty()) return false;
    const std::wstring name = win32::Widen(userName);
    USER_INFO_1* info = nullptr;
    if (::NetUserGetInfo(nullptr, name.c_str(), 1, reinterpret_cast<BYTE**>(&info)) !=
            NERR_Success ||
        info == nullptr) {
        return false;
    }
    const bool administrator = info->usri1_priv == USER_PRIV_ADMIN;
    ::NetApiBufferFree(info);
    return administrator;
}

std::optional<std::string> ConsoleUserName() {
    const DWORD session = ::WTSGetActiveConsoleSessionId();
    // 0xFFFFFFFF means no session is attached to the console. In that case, or when the session
    // has no user name, the account running this process is named instead.
    if (session != 0xFFFFFFFF) {
        wchar_t* user = nullptr;
        DWORD bytes = 0;
        if (::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, WTSUserName, &user,
                                          &bytes) &&
            user != nullptr) {
            std::string name = win32::Narrow(user);
            ::WTSFreeMemory(user);
            if (!name.empty()) return name;
        }
    }
    wchar_t buffer[UNLEN + 1];
    DWORD length = UNLEN + 1;
    if (!::GetUserNameW(buffer, &length) || length == 0) return std::nullopt;
    // On success GetUserNameW counts the terminating null in length, so length - 1 leaves it out.
    return win32::Narrow(std::wstring_view(buffer, length - 1));
}

}  // namespace platform

/*
 * Reports how far the machine's network reaches, from none through subnet and local network up to
 * the internet. TARVO_CONNECTIVITY, when set to one of four known words, overrides the system.
 * Otherwise the Network List Manager is asked through COM, and Unavailable is returned when it
 * cannot be created or its query fails.
 */
#include "platform/connectivity.h"

#include <windows.h>

#include <netlistmgr.h>

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// {DCB00C01-570F-4A9B-8D69-199FDBA5723B} and {DCB00000-570F-4A9B-8D69-199FDBA5723B}.
constexpr CLSID kNetworkListManager = {
    0xDCB00C01, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
constexpr IID kINetworkListManager = {
    0xDCB00000, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};

// An unset variable or an unknown word returns false and leaves answer untouched, so the system is
// asked instead.
bool FromEnvironment(Connectivity& answer) {
    const char* forced = std::getenv("TARVO_CONNECTIVITY");
    if (forced == nullptr) return false;
    const std::string_view value(forced);
    if (value == "none")
        answer = Connectivity::None;
    else if (value == "local")
        answer = Connectivity::Local;
    else if (value == "limited")
        answer = Connectivity::Limited;
    else if (value == "full")
        answer = Connectivity::Full;
    else
        return false;
    return true;
}

// Checks from the widest reach down, so the best level of any IPv4 or IPv6 connection wins; for
// example, IPv4 subnet plus IPv6 internet gives Full.
Connectivity FromLevels(NLM_CONNECTIVITY levels) {
    if ((levels & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET)) != 0) {
        return Connectivity::Full;
    }
    if ((levels & (NLM_CONNECTIVITY_IPV4_LOCALNETWORK | NLM_CONNECTIVITY_IPV6_LOCALNETWORK)) != 0) {
        return Connectivity::Limited;
    }
    if ((levels & (NLM_CONNECTIVITY_IPV4_SUBNET | NLM_CONNECTIVITY_IPV6_SUBNET)) != 0) {
        return Connectivity::Local;
    }
    return Connectivity::None;
}

}  // namespace

Connectivity QueryConnectivity() {
    Connectivity answer = Connectivity::Unavailable;
    if (FromEnvironment(answer)) return answer;

    // The calling thread may already be in an apartment of another kind: COM
    // works in either, only our own initialisation is undone.
    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    INetworkListManager* manager = nullptr;
    if (SUCCEEDED(::CoCreateInstance(kNetworkListManager, nullptr, CLSCTX_ALL, kINetworkListManager,
                                     reinterpret_cast<void**>(&manager))) &&
        manager != nullptr) {
        NLM_CONNECTIVITY levels = NLM_CONNECTIVITY_DISCONNECTED;
        if (SUCCEEDED(manager->GetConnectivity(&levels))) answer = FromLevels(levels);
        manager->Release();
    }
    // Only a successful CoInitializeEx is paired with CoUninitialize. That includes S_FALSE,
    // returned when COM was already initialised the same way. A different apartment returns
    // RPC_E_CHANGED_MODE and is left alone.
    if (SUCCEEDED(initialised)) ::CoUninitialize();
    return answer;
}

}  // namespace platform

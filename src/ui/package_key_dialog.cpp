/*
 * Checks the pinned package key. An unusable key is logged and the NetworkTipWnd.xml dialog is
 * shown without an owner, and the function returns false.
 */
#include "ui/package_key_dialog.h"

#include "app/debug_log.h"
#include "download/package_key_refusal.h"
#include "ui/message_box.h"

bool ConfirmPackageKey(skinui::Host& host, const std::string& keyText) {
    const std::string refusal = PackageKeyRefusal(keyText);
    if (refusal.empty()) return true;
    DEBUG_LOG("%s", refusal.c_str());
    ShowMessageBox(host, "NetworkTipWnd.xml", nullptr);
    return false;
}

#include "ui/package_key_dialog.h"

#include "app/debug_log.h"
#include "download/package_signature.h"
#include "ui/message_box.h"

bool ConfirmPackageKey(skinui::Host& host, const std::string& keyText) {
    if (keyText.empty() || DecodePackagePublicKey(keyText)) return true;
    DEBUG_LOG("%s", kUndecodablePackageKeyText);
    ShowMessageBox(host, "NetworkTipWnd.xml", nullptr);
    return false;
}

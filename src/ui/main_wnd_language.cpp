// The language list: the language the window starts in, a change in the
// list, and the code handed to the package.

#include "app/installer_config.h"
#include "app/localisation.h"
#include "skinui/combo.h"
#include "skinui/paint_manager.h"
#include "ui/language_loader.h"
#include "ui/main_wnd.h"

void CMainWnd::InitLanguageCombo() {
    int index = InstallerConfig().m_Language;
    if (index == -1) index = DefaultLanguageIndex();
    languageCombo_->SelectItem(index, true);
    ApplyLanguage(index);
}

void CMainWnd::ApplyLanguage(int index) {
    const int used = LoadLanguage(GetPaintManager().GetArchive(), index, {});
    Relayout();
    // Labels followed by another control in their row take the width of their
    // text, so that no gap opens or text is cut between the two.
    for (const char* name : {"lbLanguage", "lbInstallPath", "backBtn", "treatyCb"}) {
        FitWidthToText(name);
    }
    InstallerConfig().m_Language = used;
}

int CMainWnd::LoadInstalledLanguage(const std::string& installDir) {
    const int index =
        LoadLanguage(GetPaintManager().GetArchive(), 0, ReadInstalledLanguageCode(installDir));
    Relayout();
    return index;
}

void CMainWnd::FitWidthToText(const char* name) {
    auto* label = dynamic_cast<skinui::Label*>(GetPaintManager().FindControl(name));
    if (!label) return;
    const skinui::Size size =
        GetPaintManager().MeasureText(label->GetText(), label->GetFont(), label->GetTextStyle(), 0);
    const auto padding = label->GetTextPadding();
    label->SetFixedWidth(size.cx + padding.left + padding.right);
}

std::string CMainWnd::GetLanguageCode() const {
    return languageCombo_ ? LanguageCodeOf(languageCombo_->GetCurSel()) : std::string();
}

void CMainWnd::Relayout() {
    skinui::PaintManager& pm = GetPaintManager();
    pm.NeedLayout();
    if (skinui::Control* root = pm.GetRoot()) root->Invalidate();
}

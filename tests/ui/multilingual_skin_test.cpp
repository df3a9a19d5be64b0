// The multilingual skin: its texts against the language table, every text
// fitting its control in every language, and the window on a private X
// server starting in the locale's language, following the language list and
// the installed product's language.

#include <json/json.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/localisation.h"
#include "main_window_fixture.h"
#include "skinui/combo.h"
#include "skinui/container.h"
#include "skinui/edit.h"
#include "skinui/headless_host.h"
#include "skinui/skin_archive.h"
#include "skinui/tab_layout.h"
#include "ui/language_loader.h"
#include "ui/skin_descriptor.h"

namespace {

using namespace uitest;

// The number of languages the checks below loop over, as indices 0 to 13 passed to LanguageCodeOf.
constexpr int kLanguageCount = 14;
// The layouts scanned for text tokens and also rendered one by one in the fit test. mainWnd.xml is
// skipped there because it is the main window.
const char* const kLayouts[] = {
    "mainWnd.xml",       "MessageBox1Wnd.xml",      "MessageBox2Wnd.xml",
    "NetworkTipWnd.xml", "InstalledPathTipWnd.xml", "exitTipWnd.xml"};
// The program's own texts, shown in these dialogs.
const struct {
    const char* layout;
    int text;
} kProgramTexts[] = {
    {"MessageBox1Wnd.xml", kProductRunningTextId}, {"MessageBox2Wnd.xml", kLowDiskSpaceTextId},
    {"MessageBox2Wnd.xml", kInstallFailedTextId},  {"MessageBox2Wnd.xml", kPoorNetworkTextId},
    {"MessageBox2Wnd.xml", kInvalidFolderTextId},
};

// Every lookup goes through the one shared archive. A null result is recorded as a test failure.
const skinui::SkinArchive& Skin() {
    const skinui::SkinArchive* skin = skinui::SkinArchive::Shared("ZIPRES", 147);
    EXPECT_NE(skin, nullptr);
    return *skin;
}

// A missing entry is recorded as a failure and gives an empty string. The JSON parse or the token
// scan then fails or finds nothing, instead of crashing.
std::string Entry(const char* name) {
    const std::vector<unsigned char>* file = Skin().Find(name);
    EXPECT_NE(file, nullptr) << name;
    return file ? std::string(file->begin(), file->end()) : std::string();
}

// The ids checked are the program's own constants plus every %{n} token in the layouts. Each one
// needs an entry with non-empty text under every language code.
TEST(MultilingualSkinTexts, EveryTextOfTheLayoutsAndTheProgramIsThereInEveryLanguage) {
    Json::Value root;
    std::istringstream json(Entry("language.json"));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), json, &root, nullptr));
    std::map<int, Json::Value> entries;
    // Keyed by id. If an id appears twice, the later entry replaces the earlier one.
    for (const Json::Value& entry : root) entries[entry["id"].asInt()] = entry;

    std::set<int> used = {kLowDiskSpaceTextId,   kWaitProgressTextId,  kPatientProgressTextId,
                          kResetProgressTextId,  kInstallFailedTextId, kPoorNetworkTextId,
                          kMessageCaptionTextId, kNoticeCaptionTextId, kProductRunningTextId,
                          kInvalidFolderTextId};
    // Matches tokens such as %{123} and captures the digits, which stoi turns into the id 123.
    const std::regex token(R"(%\{(\d+)\})");
    for (const char* layout : kLayouts) {
        const std::string xml = Entry(layout);
        for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
            used.insert(std::stoi((*it)[1]));
        }
    }
    // The seed set holds 10 ids, so needing more than 30 shows the regex found tokens in the
    // layouts at all.
    EXPECT_GT(used.size(), 30u) << "the layouts carry tokens";
    for (const int id : used) {
        // Stops at the first missing id, because indexing entries with it below would otherwise
        // insert an empty value.
        ASSERT_TRUE(entries.count(id)) << "no entry " << id;
        for (int language = 0; language < kLanguageCount; ++language) {
            const std::string code = LanguageCodeOf(language);
            // asString gives an empty string for a missing language key, so a missing translation
            // and an empty one both fail here.
            EXPECT_NE(entries[id][code].asString(), "") << id << " in " << code;
        }
    }
    // The progress formats take the percentage once, whatever the language
    // does with the per cent sign.
    for (const int id : {kWaitProgressTextId, kPatientProgressTextId}) {
        for (int language = 0; language < kLanguageCount; ++language) {
            const std::string code = LanguageCodeOf(language);
            const std::string text = CMainWnd::FormatProgressText(entries[id][code].asString(), 42);
            EXPECT_NE(text.find("42"), std::string::npos) << text;
            EXPECT_EQ(text.find("%d"), std::string::npos) << text;
            EXPECT_EQ(text.find("%%"), std::string::npos) << text;
        }
    }
}

// Every shown text of the controls laid out under control that does not fit
// its control, as "name: text".
void CollectClipped(skinui::PaintManager& pm, skinui::Control* control,
                    std::vector<std::string>& clipped) {
    // A hidden control and everything under it is skipped, since none of it is drawn.
    if (!control || !control->IsVisible()) return;
    // An edit's text is the user's and scrolls.
    auto* label = dynamic_cast<skinui::Label*>(control);
    if (label && !dynamic_cast<skinui::Edit*>(control)) {
        const std::string shown = label->GetShownText();
        const skinui::Rect& pos = label->GetPos();
        const skinui::Rect& pad = label->GetTextPadding();
        // The room for text is the control's rectangle minus its padding on each side.
        const int width = pos.right - pos.left - pad.left - pad.right;
        const int height = pos.bottom - pos.top - pad.top - pad.bottom;
        const bool multiline = label->GetTextStyle().multiline;
        // Multiline text is measured wrapped to the available width; other text is measured with a
        // width of 0.
        const skinui::Size need =
            pm.MeasureText(shown, label->GetFont(), label->GetTextStyle(), multiline ? width : 0);
        // For example, text that needs 120x18 in a 110x20 box is reported as "name: text needs
        // 120x18, has 110x20". Empty text is never reported.
        if (!shown.empty() && (need.cx > width || need.cy > height)) {
            clipped.push_back(control->GetName() + ": " + shown + " needs " +
                              std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
                              std::to_string(width) + "x" + std::to_string(height));
        }
    }
    // For a tab layout only the selected page is walked. Other containers have every child walked.
    if (auto* tab = dynamic_cast<skinui::TabLayout*>(control)) {
        CollectClipped(pm, tab->GetItemAt(tab->GetCurSel()), clipped);
    } else if (auto* container = dynamic_cast<skinui::Container*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CollectClipped(pm, container->GetItemAt(i), clipped);
        }
    }
}

std::vector<std::string> Clipped(skinui::WindowBase& window) {
    // The rendered surface is thrown away. Rendering is done only so the controls get their
    // positions.
    cairo_surface_destroy(skinui::HeadlessHost::Render(window));  // lays it out
    std::vector<std::string> clipped;
    CollectClipped(window.GetPaintManager(), window.GetPaintManager().GetRoot(), clipped);
    return clipped;
}

// The room between the end of the consent text and the link to the terms,
// which read as one sentence ("I agree to the License Agreement").
int ConsentGap(skinui::WindowBase& window) {
    skinui::PaintManager& pm = window.GetPaintManager();
    auto* consent = dynamic_cast<skinui::Label*>(pm.FindControl("treatyCb"));
    skinui::Control* link = pm.FindControl("treatyBtn");
    // Returns -1 when either control is missing, which the caller's 0 to 8 check rejects.
    if (!consent || !link) return -1;
    const skinui::Size text =
        pm.MeasureText(consent->GetShownText(), consent->GetFont(), consent->GetTextStyle(), 0);
    // For example, consent text at left 20 with padding 4 and a width of 150 ends at 174. A link
    // at 180 then gives a gap of 6.
    return link->GetPos().left -
           (consent->GetPos().left + consent->GetTextPadding().left + text.cx);
}

// The long translations (German, Portuguese, Indonesian, ...) too: every
// page of the main window and every dialog, with the program's own texts in
// the dialogs that show them and the progress text at 100 per cent.
TEST(MultilingualSkinFit, EveryTextFitsItsControlInEveryLanguage) {
    // One headless host serves every window and dialog of all languages.
    skinui::HeadlessHost host;
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageCodeOf(language));
        // A fresh window for each language, so nothing from the previous language stays laid out.
        CMainWnd window;
        ASSERT_TRUE(window.Create(host));
        auto* combo =
            dynamic_cast<skinui::Combo*>(window.GetPaintManager().FindControl("languageCombo"));
        ASSERT_NE(combo, nullptr);
        // Selected through the combo with the flag set, the same way the list chooses a language.
        combo->SelectItem(language, true);
        auto* tab =
            static_cast<skinui::TabLayout*>(window.GetPaintManager().FindControl("mainTabLt"));
        // The tip shown when the terms are not accepted, too.
        window.GetPaintManager().FindControl("tipLbl")->SetVisible(true);
        // Pages 0 to 3, each selected in turn and measured.
        for (int page = 0; page < 4; ++page) {
            tab->SelectItem(page, true);
            // Shows the patient progress format at 100, its widest number.
            if (page == CMainWnd::kInstallingPage) {
                window.GetPaintManager()
                    .FindControl("progressLb")
                    ->SetText(CMainWnd::FormatProgressText(
                        LanguageTextOr(kPatientProgressTextId, ""), 100));
            }
            const std::vector<std::string> clipped = Clipped(window);
            EXPECT_TRUE(clipped.empty())
                << "page " << page << ": " << testing::PrintToString(clipped);
            // The consent text and the link sit together only on the welcome page.
            if (page == CMainWnd::kWelcomePage) {
                const int gap = ConsentGap(window);
                EXPECT_TRUE(gap >= 0 && gap <= 8)
                    << "the link to the terms is " << gap << " pixels after the consent text";
            }
        }
        for (const char* layout : kLayouts) {
            if (std::string_view(layout) == "mainWnd.xml") continue;
            CMessageBoxWnd dialog(SkinDescriptor::ForSkinFile(layout));
            ASSERT_TRUE(dialog.Create(host)) << layout;
            // The notice caption goes in only where the layout has a caption label.
            if (dialog.GetCaptionLabel()) {
                dialog.GetCaptionLabel()->SetText(LanguageTextOr(kNoticeCaptionTextId, ""));
            }
            // Measures the text label once for each program text that this layout shows.
            for (const auto& shown : kProgramTexts) {
                if (shown.layout != std::string_view(layout)) continue;
                dialog.GetTextLabel()->SetText(LanguageTextOr(shown.text, ""));
                const std::vector<std::string> clipped = Clipped(dialog);
                EXPECT_TRUE(clipped.empty()) << layout << ": " << testing::PrintToString(clipped);
            }
            // Checks once more. For layouts without program texts this measures the layout's own
            // text; otherwise the last program text is still set.
            const std::vector<std::string> clipped = Clipped(dialog);
            EXPECT_TRUE(clipped.empty()) << layout << ": " << testing::PrintToString(clipped);
        }
    }
}

// The window on a private X server, in the locale's language unless told.
class MultilingualWindowTest : public MainWindowTest {
protected:
    // Clears every locale variable and sets English before the base SetUp. Each test then starts
    // from the same language, whatever the runner's environment holds.
    void SetUp() override {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(variable);
        setenv("LANG", "en_US.UTF-8", 1);
        MainWindowTest::SetUp();
    }
    // A missing label yields "(no name)", so the failure message names it instead of crashing.
    std::string Shown(const char* name) {
        auto* label = dynamic_cast<skinui::Label*>(Find(name));
        return label ? label->GetShownText() : "(no " + std::string(name) + ")";
    }
    skinui::Combo* Languages() { return dynamic_cast<skinui::Combo*>(Find("languageCombo")); }
};

struct LocaleCase {
    const char* variable;
    const char* locale;
    int language;
    const char* installText;
};

// Lets gtest print a case as variable=locale.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.variable << "=" << c.locale;
}

class LocaleTest : public MultilingualWindowTest,
                   public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleTest, WindowStartsInTheLocalesLanguage) {
    const LocaleCase& c = GetParam();
    // Set after SetUp, so LANG stays en_US. The LC_ALL and LC_MESSAGES cases therefore show those
    // variables winning over it.
    setenv(c.variable, c.locale, 1);
    Open();
    ASSERT_NE(Languages(), nullptr);
    EXPECT_EQ(Languages()->GetCurSel(), c.language);
    // The chosen language is also stored in the installer's config.
    EXPECT_EQ(InstallerConfig().m_Language, c.language);
    EXPECT_EQ(Shown("defaultInstallBtn"), c.installText);
    EXPECT_TRUE(Find("languageCtn")->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(LocaleCase{"LANG", "de_DE.UTF-8", 5, "Jetzt installieren"},
                      // LC_ALL before LANG
                      LocaleCase{"LC_ALL", "fr_FR.UTF-8", 6, "Installer"},
                      LocaleCase{"LC_MESSAGES", "ja_JP.UTF-8", 9, "今すぐインストール"},
                      // Simplified Chinese is not in the mapping: English.
                      LocaleCase{"LANG", "zh_CN.UTF-8", 0, "Install now"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
        // Test names allow only letters, digits and underscores. For example, "LANG_de_DE.UTF-8"
        // becomes "LANG_de_DE_UTF_8".
        std::string name = std::string(info.param.variable) + "_" + info.param.locale;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST_F(MultilingualWindowTest, ListChangesTheTextsOnScreenAndThePackagesLanguage) {
    const fs::path args = testsupport::NewFolder("package-args") / "args";
    // The script appends each argument it receives as its own line in the args file. It then
    // reports half progress and success, with no wait before closing.
    Service service(ScriptPackage("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() +
                                  "'; done\necho 'Progress=0.5'\necho 'TopShowDetention=0'\n"
                                  "echo 'FinsihCloseDetention=0'\necho 'State=Success'")
                        .string());
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();
    ASSERT_EQ(Shown("defaultInstallBtn"), "Install now");
    // The language label's width in English, compared after switching to German.
    const int englishWidth = Find("lbLanguage")->GetPos().right - Find("lbLanguage")->GetPos().left;

    Languages()->SelectItem(5, true);  // Deutsch, as a click in the list chooses it
    EXPECT_EQ(InstallerConfig().m_Language, 5);
    EXPECT_EQ(Shown("defaultInstallBtn"), "Jetzt installieren");
    EXPECT_EQ(Shown("lbLanguage"), "Sprache:");
    // Gives the relayout time to run before the new width is read.
    PumpFor(100);
    const int germanWidth = Find("lbLanguage")->GetPos().right - Find("lbLanguage")->GetPos().left;
    EXPECT_GT(germanWidth, englishWidth) << "the label keeps the width of \"Language:\"";
    Screenshot("xvfb-multilingual-de-welcome.png");

    Click("defaultInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // The progress label starts with "Installation: ", meaning the finished text is in German.
    EXPECT_EQ(Shown("progressLb").rfind("Installation: ", 0), 0u) << Shown("progressLb");
    EXPECT_FALSE(Find("languageCtn")->IsVisible());
    const std::string received = testsupport::ReadFile(args);
    // The newlines on both sides require the whole argument on a line of its own, not a prefix of
    // a longer one.
    EXPECT_NE(received.find("\n-inslang=de-DE\n"), std::string::npos) << received;
}

// The program's own messages come in the window's language too: the low
// disk space (text 104), an invalid folder, a poor network.
TEST_F(MultilingualWindowTest, RefusalsSpeakTheWindowsLanguage) {
    // German locale, so every window made in the loop speaks German.
    setenv("LANG", "de_DE.UTF-8", 1);
    const struct {
        const char* variable;
        const char* value;
        const char* folder;  // typed on the custom page; nullptr: the quick install
        const char* text;
    } cases[] = {
        {"TARVO_FREE_DISK_BYTES", "1073741823", nullptr,
         "Nicht genügend Speicherplatz. Die Installation benötigt mindestens 1 GB freien "
         "Speicher."},
        {"TARVO_CONNECTIVITY", "none", nullptr,
         "Die Netzwerkverbindung ist schlecht. Bitte installieren Sie bei stabiler Verbindung."},
        {"TARVO_CONNECTIVITY", "full", "/proc/1/nowhere/VantyxAudioEditor", "Ungültiger Ordner"},
    };
    // The loopback port from the failure test, so no case reaches a real download.
    InstallerConfig().m_DownloadUrl = "http://127.0.0.1:9/software/195";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setenv(c.variable, c.value, 1);
        // A window of its own for each case on the fixture's host, closed at the end of the case.
        CMainWnd window;
        ASSERT_TRUE(window.Create(host_));
        window.ShowWindow();
        // Answers every dialog with its close button and keeps the text each one showed.
        DialogAnswers answers(window, {"closebtn"});
        StartInstallFrom(window, c.folder);
        ASSERT_TRUE(PumpUntil([&] { return !answers.Seen().empty(); }, 10000));
        EXPECT_EQ(answers.Seen()[0].text, c.text);
        PumpFor(100);
        window.Close(0);
        PumpUntil([&] { return !window.IsWindow(); }, 2000);
        // Resets the environment so the next case sees only its own condition. For example, the
        // folder case runs with enough disk space and full connectivity.
        unsetenv("TARVO_FREE_DISK_BYTES");
        setenv("TARVO_CONNECTIVITY", "full", 1);
    }
}

TEST_F(MultilingualWindowTest, InstalledProductsLanguageWinsOverTheLocale) {
    setenv("LANG", "de_DE.UTF-8", 1);
    // A previous install whose config names Japanese, while the locale says German.
    const fs::path folder = testsupport::NewFolder("installed") / "VantyxAudioEditor";
    testsupport::WriteFile(folder / "config.ini", "[Install]\r\nLanguage=ja-JP\r\n");
    InstallRecord record;
    record.m_InstalledDir = folder.string();
    record.WriteInstallRecord();

    // What the screen shows while the existing-installation dialog asks.
    int listed = -1;
    std::string dialogLayout, dialogButton, installButton;
    // Runs every 10 ms but acts only on the first dialog, since listed stops being -1 after it. It
    // records the dialog and the screen behind it, then presses the close button. The ASSERT
    // returns only from this lambda.
    std::function<void()> look = [&] {
        CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
        if (!dialog || listed != -1) return;
        dialogLayout = dialog->GetSkinFile();
        listed = Languages()->GetCurSel();
        installButton = Shown("defaultInstallBtn");
        auto* ok = dynamic_cast<skinui::Label*>(dialog->GetPaintManager().FindControl("okBtn"));
        dialogButton = ok ? ok->GetShownText() : "";
        auto* close =
            dynamic_cast<skinui::Button*>(dialog->GetPaintManager().FindControl("closebtn"));
        ASSERT_NE(close, nullptr);
        close->Activate();
    };
    const guint watch = g_timeout_add(
        10,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        },
        &look);
    // The dialog shows while Open runs, so the watch has already done its work when it is removed
    // here.
    Open();
    g_source_remove(watch);
    // Another installer's product running on this machine would ask to quit it instead.
    EXPECT_EQ(dialogLayout, "InstalledPathTipWnd.xml");
    // Index 9, the same index the ja_JP locale case expects.
    EXPECT_EQ(listed, 9);
    EXPECT_EQ(installButton, "今すぐインストール");
    EXPECT_EQ(dialogButton, "最新版をインストール");
    // Closing the existing-installation dialog with its close button ends the installer.
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 5000));
}

// Headless renders of the multilingual skin for the README, in the languages
// VANTYX_SCREENS_LANGUAGES names (codes, space-separated).
class MultilingualScreensChild : public MultilingualWindowTest {};

// Writes to VANTYX_SCREENS_DIR, or else to the build folder's "screens" folder. When
// VANTYX_SCREENS_LANGUAGES is unset, it renders en-US and de-DE.
TEST_F(MultilingualScreensChild, HeadlessRendersInTheNamedLanguages) {
    const char* folder = getenv("VANTYX_SCREENS_DIR");
    const fs::path out = folder ? fs::path(folder) : fs::path(VANTYX_BINARY_DIR) / "screens";
    fs::create_directories(out);
    const char* languages = getenv("VANTYX_SCREENS_LANGUAGES");
    std::istringstream codes(languages ? languages : "en-US de-DE");
    skinui::HeadlessHost host;
    const char* const pages[] = {"welcome", "custom", "installing", "finished"};
    for (std::string code; codes >> code;) {
        for (int page = 0; page < 4; ++page) {
            // A fresh window for every page, so each render starts from the same state.
            CMainWnd window;
            ASSERT_TRUE(window.Create(host));
            auto* combo =
                dynamic_cast<skinui::Combo*>(window.GetPaintManager().FindControl("languageCombo"));
            int index = 0;
            while (index < kLanguageCount && LanguageCodeOf(index) != code) ++index;
            ASSERT_LT(index, kLanguageCount) << code;
            combo->SelectItem(index, true);
            static_cast<skinui::TabLayout*>(window.GetPaintManager().FindControl("mainTabLt"))
                ->SelectItem(page, true);
            // The folder as a user's account shows it, not the test's own.
            window.GetPaintManager()
                .FindControl("installDirEdit")
                ->SetText("/home/user/.local/share/VantyxAudioEditor");
            if (page == CMainWnd::kInstallingPage) {
                window.GetPaintManager()
                    .FindControl("progressLb")
                    ->SetText(
                        CMainWnd::FormatProgressText(LanguageTextOr(kWaitProgressTextId, ""), 35));
            }
            ASSERT_TRUE(skinui::HeadlessHost::RenderToPng(
                window,
                (out / ("headless-multilingual-" + code + "-" + pages[page] + ".png")).string()));
        }
        for (const char* layout :
             {"InstalledPathTipWnd.xml", "exitTipWnd.xml", "NetworkTipWnd.xml"}) {
            CMessageBoxWnd dialog(SkinDescriptor::ForSkinFile(layout));
            ASSERT_TRUE(dialog.Create(host)) << layout;
            // Drops the 4-character ".xml", so exitTipWnd.xml gives exitTipWnd.
            const std::string stem = std::string(layout).substr(0, std::string(layout).size() - 4);
            ASSERT_TRUE(skinui::HeadlessHost::RenderToPng(
                dialog, (out / ("headless-multilingual-" + code + "-" + stem + ".png")).string()));
        }
    }
}

}  // namespace

// The installer's windows as assistive technologies see them through ATK,
// in-process: roles, names, states, values and the changes they report.

#include <atk/atk.h>

#include "main_window_fixture.h"
#include "skinui/key_codes.h"
#include "ui/product_texts.h"

namespace {

using namespace uitest;

AtkObject* AccessibleOf(skinui::WindowBase& window) {
    return gtk_widget_get_accessible(skinui::GtkHost::WidgetOf(window.GetNative()));
}

bool Has(AtkObject* object, AtkStateType state) {
    AtkStateSet* states = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(states, state);
    g_object_unref(states);
    return has;
}

// The child with that role and name, the one that shows if several do.
AtkObject* Child(AtkObject* window, AtkRole role, const std::string& name) {
    AtkObject* found = nullptr;
    for (int i = 0; i < atk_object_get_n_accessible_children(window); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(window, i);
        g_object_unref(child);  // the window keeps its children
        if (atk_object_get_role(child) != role || atk_object_get_name(child) != name) continue;
        EXPECT_EQ(atk_object_get_index_in_parent(child), i);
        EXPECT_EQ(atk_object_get_parent(child), window);
        if (!found || Has(child, ATK_STATE_SHOWING)) found = child;
    }
    return found;
}

// What the objects reported through ATK's signals while this object lived.
struct Reports {
    Reports() = default;
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;
    ~Reports() {
        for (auto& [object, handler] : handlers_) g_signal_handler_disconnect(object, handler);
    }

    std::vector<std::string> announcements;
    std::vector<std::string> stateChanges;  // "name:state:0/1"
    std::vector<double> values;

    void Watch(AtkObject* window) {
        handlers_.emplace_back(window, g_signal_connect(window, "announcement",
                                                        G_CALLBACK(OnAnnouncement), this));
    }
    void WatchStates(AtkObject* child) {
        handlers_.emplace_back(
            child, g_signal_connect(child, "state-change", G_CALLBACK(OnStateChange), this));
    }
    void WatchValue(AtkObject* child) {
        handlers_.emplace_back(
            child, g_signal_connect(child, "value-changed", G_CALLBACK(OnValue), this));
    }
    bool Heard(const std::string& text) const {
        for (const std::string& said : announcements) {
            if (said.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool Changed(const std::string& change) const {
        return std::find(stateChanges.begin(), stateChanges.end(), change) != stateChanges.end();
    }

private:
    static void OnAnnouncement(AtkObject*, gchar* text, gpointer self) {
        static_cast<Reports*>(self)->announcements.emplace_back(text);
    }
    static void OnStateChange(AtkObject* object, gchar* state, gboolean on, gpointer self) {
        static_cast<Reports*>(self)->stateChanges.push_back(
            std::string(atk_object_get_name(object)) + ":" + state + ":" + (on ? "1" : "0"));
    }
    static void OnValue(AtkObject*, gdouble value, gchar*, gpointer self) {
        static_cast<Reports*>(self)->values.push_back(value);
    }

    std::vector<std::pair<gpointer, gulong>> handlers_;
};

class AccessibilityTest : public MainWindowTest {
protected:
    void OpenActive() {
        Open();
        ASSERT_TRUE(PumpUntil([&] {
            return gtk_window_is_active(GTK_WINDOW(skinui::GtkHost::WidgetOf(window_.GetNative())));
        }));
        window_accessible_ = AccessibleOf(window_);
        ASSERT_NE(window_accessible_, nullptr);
    }
    AtkObject* window_accessible_ = nullptr;
};

TEST_F(AccessibilityTest, TheWelcomePageShowsItsControlsWithRolesNamesAndStates) {
    OpenActive();
    EXPECT_EQ(atk_object_get_role(window_accessible_), ATK_ROLE_FRAME);
    EXPECT_STREQ(atk_object_get_name(window_accessible_), kProductDisplayName);

    const struct {
        AtkRole role;
        const char* name;
        bool focused;
        bool checked;
    } shown[] = {
        {ATK_ROLE_PUSH_BUTTON, "立即安装", true, false},
        {ATK_ROLE_CHECK_BOX, "已同意", false, true},
        {ATK_ROLE_CHECK_BOX, "《用户许可协议》", false, true},
        {ATK_ROLE_PUSH_BUTTON, "自定义安装", false, false},
        {ATK_ROLE_PUSH_BUTTON, "最小化", false, false},
        {ATK_ROLE_PUSH_BUTTON, "关闭", false, false},
    };
    for (const auto& c : shown) {
        AtkObject* child = Child(window_accessible_, c.role, c.name);
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_TRUE(Has(child, ATK_STATE_SHOWING)) << c.name;
        EXPECT_TRUE(Has(child, ATK_STATE_VISIBLE)) << c.name;
        EXPECT_TRUE(Has(child, ATK_STATE_SENSITIVE)) << c.name;
        EXPECT_TRUE(Has(child, ATK_STATE_FOCUSABLE)) << c.name;
        EXPECT_EQ(Has(child, ATK_STATE_FOCUSED), c.focused) << c.name;
        EXPECT_EQ(Has(child, ATK_STATE_CHECKED), c.checked) << c.name;
        EXPECT_TRUE(ATK_IS_ACTION(child)) << c.name;
        gint x = 0, y = 0, width = 0, height = 0;
        atk_component_get_extents(ATK_COMPONENT(child), &x, &y, &width, &height, ATK_XY_WINDOW);
        EXPECT_GT(width, 0) << c.name;
        if (c.focused) {
            const skinui::Rect& rect = Find("defaultInstallBtn")->GetPos();
            EXPECT_EQ(x, rect.left);
            EXPECT_EQ(y, rect.top);
            EXPECT_EQ(width, rect.Width());
        }
    }
    // The other pages are there, out of sight; so are texts, but not bare images.
    AtkObject* back = Child(window_accessible_, ATK_ROLE_PUSH_BUTTON, "返回");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(Has(back, ATK_STATE_SHOWING));
    AtkObject* finished = Child(window_accessible_, ATK_ROLE_LABEL, "安装完成");
    ASSERT_NE(finished, nullptr);
    EXPECT_FALSE(Has(finished, ATK_STATE_SHOWING));
    EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(finished)), 4);

    // Changes are reported: the terms box and what it disables, the focus.
    Reports reports;
    AtkObject* terms = Child(window_accessible_, ATK_ROLE_CHECK_BOX, "已同意");
    AtkObject* custom = Child(window_accessible_, ATK_ROLE_PUSH_BUTTON, "自定义安装");
    reports.WatchStates(terms);
    reports.WatchStates(custom);
    Click("treatyCb");
    EXPECT_TRUE(PumpUntil([&] { return reports.Changed("已同意:checked:0"); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return reports.Changed("自定义安装:sensitive:0"); }, 5000));
    EXPECT_FALSE(Has(custom, ATK_STATE_SENSITIVE));
    window_.DispatchMessage({skinui::Message::kKeyDown, skinui::kKeyTab});
    EXPECT_TRUE(PumpUntil([&] { return reports.Changed("已同意:focused:1"); }, 5000));
}

TEST_F(AccessibilityTest, AnActionChangesThePageWhichIsAnnouncedWithItsEntry) {
    OpenActive();
    Reports reports;
    reports.Watch(window_accessible_);
    AtkObject* custom = Child(window_accessible_, ATK_ROLE_PUSH_BUTTON, "自定义安装");
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(custom), 0), "click");
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(custom), 0));
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kCustomPage; }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return reports.Heard("安装路径："); }, 5000));

    AtkObject* entry = Child(window_accessible_, ATK_ROLE_ENTRY, "安装路径");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(Has(entry, ATK_STATE_SHOWING));
    EXPECT_TRUE(Has(entry, ATK_STATE_EDITABLE));
    gchar* text = atk_text_get_text(ATK_TEXT(entry), 0, -1);
    EXPECT_EQ(std::string(text), Find("installDirEdit")->GetText());
    g_free(text);
    AtkObject* install = Child(window_accessible_, ATK_ROLE_PUSH_BUTTON, "立即安装");
    ASSERT_NE(install, nullptr);
    EXPECT_TRUE(Has(install, ATK_STATE_SHOWING));
    EXPECT_TRUE(PumpUntil([&] { return Has(install, ATK_STATE_FOCUSED); }, 5000));
}

TEST_F(AccessibilityTest, ProgressIsAValueAndTheFinishedPageIsAnnounced) {
    const fs::path go = testsupport::NewFolder("signals") / "go";
    Service service(ScriptPackage("echo 'Progress=0.5'\nwhile [ ! -f '" + go.string() +
                                  "' ]; do sleep 0.05; done\n"
                                  "echo 'FinsihCloseDetention=0'\necho 'State=Success'")
                        .string());
    InstallerConfig().m_DownloadUrl = service.Url();
    OpenActive();
    Reports reports;
    reports.Watch(window_accessible_);
    AtkObject* bar = Child(window_accessible_, ATK_ROLE_PROGRESS_BAR, "安装进度");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(ATK_IS_VALUE(bar));
    reports.WatchValue(bar);
    EXPECT_FALSE(Has(bar, ATK_STATE_SHOWING));
    Click("defaultInstallBtn");

    auto* progress = dynamic_cast<skinui::Progress*>(Find("installPrg"));
    const int downloaded = static_cast<int>(InstallerConfig().m_DownloadScale * 100);
    ASSERT_TRUE(PumpUntil([&] { return progress->GetValue() > downloaded; }));
    const auto value = [&] {
        gdouble now = -1;
        atk_value_get_value_and_text(ATK_VALUE(bar), &now, nullptr);
        return now;
    };
    EXPECT_EQ(value(), progress->GetValue());
    EXPECT_TRUE(Has(bar, ATK_STATE_SHOWING));
    AtkRange* range = atk_value_get_range(ATK_VALUE(bar));
    EXPECT_EQ(atk_range_get_upper_limit(range), 100.0);
    atk_range_free(range);
    EXPECT_TRUE(PumpUntil(
        [&] { return !reports.values.empty() && reports.values.back() == value(); }, 5000));
    EXPECT_TRUE(reports.Heard("正在安装中:"));

    testsupport::WriteFile(go, "");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    EXPECT_TRUE(PumpUntil([&] { return reports.Heard("安装完成"); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return reports.values.back() == 100.0; }, 5000));
}

TEST_F(AccessibilityTest, DialogsAreAlertsWithTheirMessageAndButtons) {
    OpenActive();
    const struct {
        const char* layout;
        std::optional<std::string> text, caption;
        const char* name;
        const char* description;
        std::vector<std::string> buttons;
    } cases[] = {
        {"ExitTipWnd.xml",
         std::nullopt,
         std::nullopt,
         "温馨提示",
         "您确定要退出安装吗？",
         {"关闭", "是", "否"}},
        {"InstalledPathTipWnd.xml",
         std::nullopt,
         std::nullopt,
         "温馨提示",
         "检测到计算机中已存在此软件，是否为您更新为最新版本？",
         {"关闭", "打开软件", "安装最新版本"}},
        {"MessageBox1Wnd.xml",
         std::string("磁盘空间不足"),
         std::string("消息"),
         "消息",
         "磁盘空间不足",
         {"关闭"}},
    };
    for (const auto& c : cases) {
        struct Look {
            const decltype(c)& expected;
            bool done = false;
        } look{c};
        const guint source = g_timeout_add(
            10,
            +[](gpointer data) -> gboolean {
                auto* l = static_cast<Look*>(data);
                CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
                if (l->done || !dialog) return G_SOURCE_CONTINUE;
                l->done = true;
                AtkObject* alert = AccessibleOf(*dialog);
                EXPECT_EQ(atk_object_get_role(alert), ATK_ROLE_ALERT);
                EXPECT_STREQ(atk_object_get_name(alert), l->expected.name);
                EXPECT_STREQ(atk_object_get_description(alert), l->expected.description);
                for (const std::string& name : l->expected.buttons) {
                    EXPECT_NE(Child(alert, ATK_ROLE_PUSH_BUTTON, name), nullptr) << name;
                }
                // Answered through its close button's action.
                atk_action_do_action(ATK_ACTION(Child(alert, ATK_ROLE_PUSH_BUTTON, "关闭")), 0);
                return G_SOURCE_CONTINUE;
            },
            &look);
        EXPECT_EQ(ShowMessageBox(host_, c.layout, &window_, c.text, c.caption),
                  CMessageBoxWnd::kResultOther)
            << c.layout;
        g_source_remove(source);
        EXPECT_TRUE(look.done) << c.layout;
    }
}

}  // namespace

// AtkText of labels and entries: the text as shown (an entry's as typed).

#include "skinui/edit.h"
#include "skinui/gtk_control_accessible.h"

namespace {

struct SkinuiTextAccessible {
    SkinuiControlAccessible parent;
};
struct SkinuiTextAccessibleClass {
    SkinuiControlAccessibleClass parent_class;
};

void TextInit(AtkTextIface* iface);

G_DEFINE_TYPE_WITH_CODE(SkinuiTextAccessible, skinui_text_accessible,
                        skinui::ControlAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit))

void skinui_text_accessible_class_init(SkinuiTextAccessibleClass*) {}
void skinui_text_accessible_init(SkinuiTextAccessible*) {}

// Entries give their typed text and labels the text as shown. Any other control, or a defunct
// accessible, gives an empty string: ControlOf returns nullptr there and both casts fail on
// nullptr.
std::string TextOf(AtkText* text) {
    const skinui::Control* control = skinui::ControlOf(ATK_OBJECT(text));
    if (const auto* edit = dynamic_cast<const skinui::Edit*>(control)) return edit->GetText();
    if (const auto* label = dynamic_cast<const skinui::Label*>(control)) {
        return label->GetShownText();
    }
    return {};
}

// Counts characters, not bytes, because ATK offsets are in characters.
gint Length(const std::string& text) {
    return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

// An end that is negative or past the text means the end, and start is clamped into 0..end.
// Example: "abc" with start 5 and end -1 gives end 3, then start 3, and so an empty string.
gchar* GetText(AtkText* text, gint start, gint end) {
    const std::string all = TextOf(text);
    const gint length = Length(all);
    if (end < 0 || end > length) end = length;
    start = CLAMP(start, 0, end);
    return g_utf8_substring(all.c_str(), start, end);
}

gint GetCharacterCount(AtkText* text) {
    return Length(TextOf(text));
}

// Offsets outside the text give 0 rather than reading past the string.
gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
    const std::string all = TextOf(text);
    if (offset < 0 || offset >= Length(all)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}

gint GetCaretOffset(AtkText* text) {
    // The entry's caret stands after its text; labels have none.
    return dynamic_cast<const skinui::Edit*>(skinui::ControlOf(ATK_OBJECT(text)))
               ? GetCharacterCount(text)
               : -1;
}

// Only these four are installed, so ATK's defaults answer every other AtkText call.
void TextInit(AtkTextIface* iface) {
    iface->get_text = GetText;
    iface->get_character_count = GetCharacterCount;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_caret_offset = GetCaretOffset;
}

}  // namespace

namespace skinui {

GType TextAccessibleType() {
    return skinui_text_accessible_get_type();
}

}  // namespace skinui

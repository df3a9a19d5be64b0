// make-multilingual-layouts: derives the multilingual skin's layouts from the
// shipped ones, so that the repository keeps one copy of each layout and only
// the differences for the translated skin.
//
//   make-multilingual-layouts LAYOUT_FOLDER CHANGES_XML LANGUAGE_JSON OUTPUT_FOLDER LAYOUT...
//
// For each named layout it applies the changes of CHANGES_XML (attributes set
// on a control, controls inserted or removed; controls are found by XPath),
// then replaces every control text that equals
// an entry's "zh-CN" text in LANGUAGE_JSON by that entry's token "%{id}".
// A control text left untranslated afterwards, a change whose control is not
// found, or an entry lacking a language of the first entry fails the run, so
// that a change to the shipped layouts cannot slip past the translated skin.

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;

// Texts the windows replace before they are seen: the dialogs' caption and
// message placeholders.
const std::set<std::string> kPlaceholders = {"CAPTION", "TEXT"};

bool Fail(const std::string& message) {
    std::fprintf(stderr, "make-multilingual-layouts: %s\n", message.c_str());
    return false;
}

bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The zh-CN text of every entry, mapped to its token; checks that every
// entry carries the same languages, none of them empty.
bool ReadTokens(const fs::path& file, std::map<std::string, std::string>& tokens) {
    std::string text;
    if (!ReadFile(file, text)) return Fail("cannot read " + file.string());
    Json::Value root;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errors) || !root.isArray() ||
        root.empty()) {
        return Fail(file.string() + " is not a JSON array of entries: " + errors);
    }
    std::set<int> ids;
    const Json::Value::Members codes = root[0].getMemberNames();
    for (const Json::Value& entry : root) {
        if (!entry.isObject() || !entry["id"].isInt()) return Fail("an entry without an id");
        const int id = entry["id"].asInt();
        const std::string where = "entry " + std::to_string(id);
        if (!ids.insert(id).second) return Fail(where + " appears twice");
        if (entry.getMemberNames() != codes) return Fail(where + " lacks or adds languages");
        for (const std::string& code : codes) {
            if (code != "id" && (!entry[code].isString() || entry[code].asString().empty())) {
                return Fail(where + " has no text for " + code);
            }
        }
        tokens.emplace(entry["zh-CN"].asString(), "%{" + std::to_string(id) + "}");
    }
    return true;
}

// The first control the XPath expression selects; none when it is not valid.
pugi::xml_node Find(pugi::xml_node root, const char* xpath) {
    try {
        return root.select_node(xpath).node();
    } catch (const pugi::xpath_exception& error) {
        Fail(std::string(xpath) + ": " + error.what());
        return {};
    }
}

bool ApplyChange(pugi::xml_node window, pugi::xml_node change, const std::string& layout) {
    const std::string_view kind = change.name();
    const char* key = kind != "Insert" ? "find" : change.attribute("before") ? "before" : "after";
    const char* what = change.attribute(key).value();
    pugi::xml_node target = Find(window, what);
    if (!target) return Fail(layout + ": no control " + what);
    if (kind == "Set") {
        for (pugi::xml_attribute attribute : change.attributes()) {
            if (std::string_view(attribute.name()) == "find") continue;
            pugi::xml_attribute old = target.attribute(attribute.name());
            if (!old) old = target.append_attribute(attribute.name());
            old.set_value(attribute.value());
        }
    } else if (kind == "Remove") {
        target.parent().remove_child(target);
    } else if (kind == "Insert") {
        const bool before = change.attribute("before");
        for (pugi::xml_node child : change.children()) {
            if (child.type() != pugi::node_element) continue;
            if (before) {
                target.parent().insert_copy_before(child, target);
            } else {
                target = target.parent().insert_copy_after(child, target);
            }
        }
    } else {
        return Fail(layout + ": unknown change " + std::string(kind));
    }
    return true;
}

// Replaces the known texts by their tokens; false when a visible text stays.
bool Translate(pugi::xml_node node, const std::map<std::string, std::string>& tokens,
               const std::string& layout) {
    bool ok = true;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (pugi::xml_attribute text = child.attribute("text"); text && *text.value()) {
            const std::string value = text.value();
            if (const auto token = tokens.find(value); token != tokens.end()) {
                text.set_value(token->second.c_str());
            } else if (value.rfind("%{", 0) != 0 && !kPlaceholders.count(value)) {
                ok = Fail(layout + ": no translation for \"" + value + "\"");
            }
        }
        // A list's items are the languages' own names.
        if (std::string_view(child.name()) != "Combo") ok &= Translate(child, tokens, layout);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: make-multilingual-layouts LAYOUT_FOLDER CHANGES_XML LANGUAGE_JSON "
                     "OUTPUT_FOLDER LAYOUT...\n");
        return 2;
    }
    const fs::path source = argv[1], output = argv[4];
    std::map<std::string, std::string> tokens;
    if (!ReadTokens(argv[3], tokens)) return 1;
    pugi::xml_document changes;
    if (!changes.load_file(argv[2])) {
        Fail(std::string("cannot read ") + argv[2]);
        return 1;
    }
    fs::create_directories(output);
    bool ok = true;
    for (int i = 5; i < argc; ++i) {
        const std::string layout = argv[i];
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(
            (source / layout).c_str(), pugi::parse_default | pugi::parse_declaration);
        if (!parsed) {
            ok = Fail(layout + ": " + parsed.description());
            continue;
        }
        const pugi::xml_node window = document.child("Window");
        for (pugi::xml_node change : changes.child("Changes").children("Layout")) {
            if (layout != change.attribute("file").value()) continue;
            for (pugi::xml_node step : change.children()) {
                if (step.type() == pugi::node_element) ok &= ApplyChange(window, step, layout);
            }
        }
        ok &= Translate(window, tokens, layout);
        if (!document.save_file((output / layout).c_str(), "    ")) {
            ok = Fail("cannot write " + (output / layout).string());
        }
    }
    return ok ? 0 : 1;
}

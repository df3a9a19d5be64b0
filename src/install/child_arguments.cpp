#include "install/child_arguments.h"

#include "app/command_line_split.h"

namespace {

constexpr std::string_view kRestSwitches[] = {"/D=", "_?="};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The arguments of a text, without a program in front.
std::vector<std::string> Split(std::string_view text) {
    // A stand-in program lets the splitter read all of the text as arguments.
    std::vector<std::string> arguments = SplitCommandLine("_ " + std::string(text));
    arguments.erase(arguments.begin());
    return arguments;
}

// Whether an argument begins at this offset, rather than the offset lying
// inside a quoted group: then a marker put there comes out on its own.
bool StartsArgument(std::string_view text, size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::vector<std::string> marked = Split(std::string(before) + "X");
    return marked.size() == Split(before).size() + 1 && marked.back() == "X";
}

}  // namespace

std::vector<std::string> ChildArguments(std::string_view text) {
    for (size_t at = text.size(); at-- > 0;) {
        if (at > 0 && !IsBlank(text[at - 1])) continue;
        bool isSwitch = false;
        for (const std::string_view name : kRestSwitches) {
            isSwitch = isSwitch || text.substr(at).starts_with(name);
        }
        if (!isSwitch || !StartsArgument(text, at)) continue;
        std::vector<std::string> arguments = Split(text.substr(0, at));
        arguments.emplace_back(text.substr(at));
        return arguments;
    }
    return Split(text);
}

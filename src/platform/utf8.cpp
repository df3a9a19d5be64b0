#include "platform/utf8.h"

namespace platform {
namespace {
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// What the bytes from text[at] on hold: a whole well-formed character, or
// the start of one that is ill-formed or cut short.
struct SequenceCheck {
    size_t wellFormed;  // bytes that fit a character so far (at least 1)
    bool whole;         // they make a whole character
    bool canStart;      // the first byte can start a character
};

SequenceCheck CheckSequence(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, true, true};
    size_t length = 0;
    // The range the first continuation byte must lie in excludes overlongs,
    // surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false, false};
    }
    size_t fit = 1;
    while (fit < length && at + fit < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at + fit]);
        const bool inRange = fit == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
        if (!inRange) return {fit, false, true};
        ++fit;
    }
    return {fit, fit == length, true};
}

}  // namespace

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (chars == maxChars) return text.substr(0, i);
        ++chars;
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const SequenceCheck check = CheckSequence(text, i);
        if (!check.whole) return false;
        i += check.wellFormed;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const SequenceCheck check = CheckSequence(text, i);
        if (check.whole) {
            valid.append(text.substr(i, check.wellFormed));
        } else {
            valid.append(kReplacementCharacter);
        }
        i += check.wellFormed;
    }
    return valid;
}

size_t IncompleteUtf8Tail(std::string_view text) {
    // A character is at most four bytes, so its start is among the last three.
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const size_t at = text.size() - back;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (IsContinuation(byte)) continue;
        const SequenceCheck check = CheckSequence(text, at);
        return check.canStart && !check.whole && check.wellFormed == back ? back : 0;
    }
    return 0;
}

}  // namespace platform

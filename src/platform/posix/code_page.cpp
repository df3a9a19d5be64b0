#include "platform/code_page.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/utf8.h"

namespace platform {

// The encoding part of the locale's name, such as "GB18030" of
// "zh_CN.GB18030@euro".
std::string AnsiEncodingName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        std::string_view locale(value);
        const size_t dot = locale.find('.');
        if (dot == std::string_view::npos) break;
        std::string_view codeset = locale.substr(dot + 1);
        codeset = codeset.substr(0, codeset.find('@'));
        if (!codeset.empty()) return std::string(codeset);
        break;
    }
    // The C locale and names without a codeset: our texts are UTF-8 anyway.
    return "UTF-8";
}

namespace {

// Whether an encoding name means UTF-8 ("UTF-8", "utf8", ...).
bool IsUtf8Name(std::string_view name) {
    std::string plain;
    for (const char c : name) {
        if (c != '-' && c != '_') plain.push_back(static_cast<char>(std::tolower(c)));
    }
    return plain == "utf8";
}

std::string DecodeUtf8(std::string_view bytes, size_t* incompleteTail) {
    if (incompleteTail != nullptr) {
        *incompleteTail = IncompleteUtf8Tail(bytes);
        bytes.remove_suffix(*incompleteTail);
    }
    return ToValidUtf8(bytes);
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle_(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (valid()) ::iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the text, each byte the source encoding refuses
    // standing for one U+FFFD. A character cut short at the end is left
    // unconverted (its byte count goes to *incompleteTail) when asked for.
    std::string RunLenient(std::string_view text, size_t* incompleteTail) {
        std::string out(text.size() * 2 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        size_t produced = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + produced;
            size_t outLeft = out.size() - produced;
            const size_t rc = ::iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            produced = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (errno == EINVAL && incompleteTail != nullptr) {
                *incompleteTail = inLeft;
                break;
            }
            // An invalid byte, or a character cut short at the very end.
            out.resize(produced);
            out.append(kReplacementCharacter);
            produced = out.size();
            out.resize(produced + inLeft * 2 + 16);
            ++in;
            --inLeft;
            ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
        out.resize(produced);
        return out;
    }

    std::optional<std::string> Run(std::string_view text) {
        std::string out;
        out.resize(text.size() * 2 + 16);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        size_t produced = 0;
        while (true) {
            char* outPtr = out.data() + produced;
            size_t outLeft = out.size() - produced;
            const size_t rc =
                ::iconv(handle_, inLeft > 0 ? &in : nullptr, &inLeft, &outPtr, &outLeft);
            produced = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1)) {
                if (inLeft == 0) break;
                continue;
            }
            if (errno != E2BIG) return std::nullopt;  // invalid or incomplete input
            out.resize(out.size() * 2);
        }
        out.resize(produced);
        return out;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::optional<std::string> ConvertCodePage(std::string_view text, unsigned fromCodePage,
                                           unsigned toCodePage) {
    const std::string from = CodePageEncodingName(fromCodePage);
    const std::string to = CodePageEncodingName(toCodePage);
    Converter converter(to, from);
    if (!converter.valid()) return std::nullopt;
    // The converter takes code points past U+10FFFF for UTF-8 and hands them
    // on: check both sides ourselves.
    if (IsUtf8Name(from) && !IsValidUtf8(text)) return std::nullopt;
    if (text.empty()) return std::string();
    std::optional<std::string> converted = converter.Run(text);
    if (converted && IsUtf8Name(to) && !IsValidUtf8(*converted)) return std::nullopt;
    return converted;
}

std::string DecodeCodePage(std::string_view bytes, unsigned codePage, size_t* incompleteTail) {
    if (incompleteTail != nullptr) *incompleteTail = 0;
    const std::string encoding = CodePageEncodingName(codePage);
    if (IsUtf8Name(encoding)) return DecodeUtf8(bytes, incompleteTail);
    Converter converter("UTF-8", encoding);
    if (!converter.valid()) return DecodeUtf8(bytes, incompleteTail);
    return ToValidUtf8(converter.RunLenient(bytes, incompleteTail));
}

}  // namespace platform

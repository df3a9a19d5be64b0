/*
 * Converts text between Windows code pages and UTF-8 by way of UTF-16. The two UTF-16 byte orders
 * are handled by hand and all other pages go through the system converters. ConvertCodePage is
 * strict and returns nullopt for any byte or character that does not map. DecodeCodePage is
 * lenient: it turns what does not decode into U+FFFD and, when given a tail pointer, reports a
 * character cut off at the end so that a caller reading in pieces can carry it over. kCodePageAnsi
 * is resolved to the system page before any check.
 */
#include "platform/code_page.h"

#include <windows.h>

#include "platform/utf8.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// Maps the ANSI placeholder to the page the system currently uses; every other number passes
// through unchanged.
unsigned SystemCodePage(unsigned codePage) {
    return codePage == kCodePageAnsi ? ::GetACP() : codePage;
}

// With a tail pointer, the bytes of a character cut short at the end are held back and counted
// instead of being replaced. For example "a\xE2\x82" gives "a" with a tail of 2; without a pointer
// those two bytes become one U+FFFD.
std::string DecodeUtf8(std::string_view bytes, size_t* incompleteTail) {
    if (incompleteTail != nullptr) {
        *incompleteTail = IncompleteUtf8Tail(bytes);
        bytes.remove_suffix(*incompleteTail);
    }
    return ToValidUtf8(bytes);
}

// UTF-16 of bytes in a code page; nullopt when a byte is no character there.
std::optional<std::wstring> ToWide(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) return std::wstring();
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        // UTF-16 needs whole two-byte units, so an odd byte count cannot be decoded strictly.
        if (bytes.size() % 2 != 0) return std::nullopt;
        std::wstring wide;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            const unsigned char a = static_cast<unsigned char>(bytes[i]);
            const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
            // Example: bytes 41 00 give U+0041 in little-endian order and U+4100 in big-endian
            // order.
            wide.push_back(
                static_cast<wchar_t>(codePage == kCodePageUtf16Le ? a | (b << 8) : (a << 8) | b));
        }
        return wide;
    }
    const int size = static_cast<int>(bytes.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes it return 0 for any sequence that
    // has no meaning in the page, and that is reported as nullopt.
    const int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return wide;
}

// Bytes in a code page of UTF-16 text; nullopt when a character has no form there.
std::optional<std::string> FromWide(std::wstring_view wide, unsigned codePage) {
    if (wide.empty()) return std::string();
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        std::string bytes;
        for (const wchar_t c : wide) {
            // Each 16-bit unit is split into its two bytes and written in the page's order; for
            // example U+00E9 becomes E9 00 in little-endian.
            const char low = static_cast<char>(c & 0xFF), high = static_cast<char>((c >> 8) & 0xFF);
            bytes.push_back(codePage == kCodePageUtf16Le ? low : high);
            bytes.push_back(codePage == kCodePageUtf16Le ? high : low);
        }
        return bytes;
    }
    const int size = static_cast<int>(wide.size());
    const bool utf8 = codePage == CP_UTF8;
    BOOL lossy = FALSE;
    // The UTF code pages take neither a default character nor its flag.
    BOOL* lossyFlag = codePage == CP_UTF8 || codePage == CP_UTF7 ? nullptr : &lossy;
    // UTF-8 refuses lone surrogates. Other pages refuse best-fit look-alikes, so a character
    // without an exact form sets lossy instead of being substituted silently.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int length =
        ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, lossyFlag);
    // A measuring call that returns 0, or any character replaced by the default, fails the whole
    // conversion.
    if (length <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr,
                          lossyFlag);
    return bytes;
}

// Whether a byte may begin a character of more than one byte in a code page.
bool IsLeadByte(unsigned codePage, unsigned char byte) {
    // For GB18030, any byte from 0x81 to 0xFE counts as a lead byte; other pages ask the system's
    // double-byte table.
    if (codePage == kCodePageGb18030) return byte >= 0x81 && byte <= 0xFE;
    return ::IsDBCSLeadByteEx(codePage, byte) != FALSE;
}

}  // namespace

std::string AnsiEncodingName() {
    return "CP" + std::to_string(::GetACP());
}

std::optional<std::string> ConvertCodePage(std::string_view text, unsigned fromCodePage,
                                           unsigned toCodePage) {
    const unsigned from = SystemCodePage(fromCodePage), to = SystemCodePage(toCodePage);
    // A page is known when it is one of the two UTF-16 orders handled here or a page the system
    // has installed.
    const auto known = [](unsigned page) {
        return page == kCodePageUtf16Le || page == kCodePageUtf16Be ||
               ::IsValidCodePage(page) != FALSE;
    };
    if (!known(from) || !known(to)) return std::nullopt;
    // UTF-8 input must first pass IsValidUtf8, so overlongs, surrogates and values past U+10FFFF
    // fail the conversion.
    if (from == CP_UTF8 && !IsValidUtf8(text)) return std::nullopt;
    const std::optional<std::wstring> wide = ToWide(text, from);
    if (!wide) return std::nullopt;
    return FromWide(*wide, to);
}

std::string DecodeCodePage(std::string_view bytes, unsigned codePage, size_t* incompleteTail) {
    // The tail stays zero unless a branch below finds a cut-off character.
    if (incompleteTail != nullptr) *incompleteTail = 0;
    const unsigned page = SystemCodePage(codePage);
    // UTF-8, and any page the system does not know, are decoded as UTF-8.
    if (page == CP_UTF8 ||
        (page != kCodePageUtf16Le && page != kCodePageUtf16Be && !::IsValidCodePage(page))) {
        return DecodeUtf8(bytes, incompleteTail);
    }
    if (page == kCodePageUtf16Le || page == kCodePageUtf16Be) {
        // An odd last byte is half a unit. For example, 5 bytes give whole = 4 and a tail of 1
        // when a pointer is given; otherwise that byte becomes one U+FFFD.
        const size_t whole = bytes.size() & ~size_t{1};
        if (incompleteTail != nullptr) *incompleteTail = bytes.size() - whole;
        // An even-length input always converts, so the optional is never empty here.
        std::string text = win32::Narrow(*ToWide(bytes.substr(0, whole), page));
        if (incompleteTail == nullptr && whole != bytes.size()) text += kReplacementCharacter;
        return ToValidUtf8(text);
    }
    // Whole runs convert in one call; a run the code page refuses is taken
    // apart character by character, each refused byte standing for one U+FFFD.
    if (const std::optional<std::wstring> wide = ToWide(bytes, page)) return win32::Narrow(*wide);
    std::string text;
    size_t at = 0;
    while (at < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[at]);
        const size_t left = bytes.size() - at;
        size_t taken = 0;
        // The longest character tried is four bytes for GB18030 and two for other multi-byte
        // pages.
        const size_t longest = page == kCodePageGb18030 ? 4 : 2;
        // Tries one byte first and then longer pieces, stopping at the first that converts. For
        // example, a two-byte character fails alone and succeeds at length 2.
        for (size_t length = 1; length <= longest && length <= left && taken == 0; ++length) {
            if (const std::optional<std::wstring> one = ToWide(bytes.substr(at, length), page)) {
                text += win32::Narrow(*one);
                taken = length;
            }
        }
        if (taken == 0) {
            // A lead byte near the end, with fewer bytes left than the longest character, may
            // start a character split across reads. With a tail pointer those bytes are held back
            // and decoding stops.
            if (IsLeadByte(page, byte) && left < longest && incompleteTail != nullptr) {
                *incompleteTail = left;
                break;
            }
            // Otherwise exactly one byte is replaced and decoding resumes at the next byte, so
            // each refused byte costs one U+FFFD.
            text += kReplacementCharacter;
            taken = 1;
        }
        at += taken;
    }
    return ToValidUtf8(text);
}

}  // namespace platform

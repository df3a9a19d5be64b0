/*
 * Maps a code-page number to the encoding name the converter takes, naming the common Chinese,
 * Japanese, Korean, Unicode and Latin pages explicitly.
 */
#include "platform/code_page.h"

namespace platform {

std::string CodePageEncodingName(unsigned codePage) {
    switch (codePage) {
        case kCodePageAnsi:
            return AnsiEncodingName();
        case kCodePageUtf8:
            return "UTF-8";
        case 936:
            return "GBK";
        case kCodePageGb18030:
            return "GB18030";
        case 950:
            return "BIG5";
        case 932:
            return "SHIFT_JIS";
        case 949:
            return "CP949";
        case kCodePageUtf16Le:
            return "UTF-16LE";
        case kCodePageUtf16Be:
            return "UTF-16BE";
        case 20127:
            return "ASCII";
        case 28591:
            return "ISO-8859-1";
        // Any other number becomes its CP form, e.g. 1252 gives "CP1252"; code page 0 never
        // reaches here because it asks for the system encoding.
        default:
            return "CP" + std::to_string(codePage);
    }
}

}  // namespace platform

/*
 * Finds a Windows language identifier for a POSIX locale name in a fixed table.
 * LanguageIdForLocale strips the codeset and modifier, then lowercases the language and uppercases
 * the territory. It tries the full language_territory entry, then the language alone, and falls
 * back to English (United States), 1033. Find searches linearly and returns 0 for a miss, a value
 * no table entry uses.
 */
#include <array>
#include <cctype>
#include <string>

#include "platform/display_language.h"

namespace platform {

namespace {

constexpr uint16_t kEnglishUnitedStates = 1033;

// Table names are already in normalised case, so they match only after LanguageIdForLocale has
// normalised its input.
struct LocaleLanguage {
    std::string_view name;  // "ll_CC", or "ll" for the language's main country
    uint16_t id;
};

// Windows language identifiers of the locales people use most. A language
// without its country takes the entry of its main country.
constexpr std::array kLocales = std::to_array<LocaleLanguage>({
    {"en", 1033},     {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},
    {"en_NZ", 5129},  {"en_IE", 6153},  {"en_ZA", 7177},  {"en_IN", 16393}, {"en_SG", 18441},
    {"zh", 2052},     {"zh_CN", 2052},  {"zh_TW", 1028},  {"zh_HK", 3076},  {"zh_SG", 4100},
    {"zh_MO", 5124},  {"id", 1057},     {"id_ID", 1057},  {"tr", 1055},     {"tr_TR", 1055},
    {"de", 1031},     {"de_DE", 1031},  {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},
    {"de_LI", 5127},  {"fr", 1036},     {"fr_FR", 1036},  {"fr_BE", 2060},  {"fr_CA", 3084},
    {"fr_CH", 4108},  {"fr_LU", 5132},  {"es", 3082},     {"es_ES", 3082},  {"es_MX", 2058},
    {"es_GT", 4106},  {"es_CR", 5130},  {"es_PA", 6154},  {"es_DO", 7178},  {"es_VE", 8202},
    {"es_CO", 9226},  {"es_PE", 10250}, {"es_AR", 11274}, {"es_EC", 12298}, {"es_CL", 13322},
    {"es_UY", 14346}, {"es_PY", 15370}, {"es_BO", 16394}, {"es_SV", 17418}, {"es_HN", 18442},
    {"es_NI", 19466}, {"es_PR", 20490}, {"es_US", 21514}, {"pt", 2070},     {"pt_PT", 2070},
    {"pt_BR", 1046},  {"ja", 1041},     {"ja_JP", 1041},  {"ko", 1042},     {"ko_KR", 1042},
    {"pl", 1045},     {"pl_PL", 1045},  {"nl", 1043},     {"nl_NL", 1043},  {"nl_BE", 2067},
    {"it", 1040},     {"it_IT", 1040},  {"it_CH", 2064},  {"ru", 1049},     {"ru_RU", 1049},
    {"uk", 1058},     {"uk_UA", 1058},  {"cs", 1029},     {"cs_CZ", 1029},  {"sv", 1053},
    {"sv_SE", 1053},  {"da", 1030},     {"da_DK", 1030},  {"fi", 1035},     {"fi_FI", 1035},
    {"nb", 1044},     {"nb_NO", 1044},  {"el", 1032},     {"el_GR", 1032},  {"hu", 1038},
    {"hu_HU", 1038},  {"ar", 1025},     {"ar_SA", 1025},  {"he", 1037},     {"he_IL", 1037},
    {"th", 1054},     {"th_TH", 1054},  {"vi", 1066},     {"vi_VN", 1066},  {"ms", 1086},
    {"ms_MY", 1086},  {"ro", 1048},     {"ro_RO", 1048},
});

uint16_t Find(std::string_view name) {
    for (const LocaleLanguage& entry : kLocales) {
        if (entry.name == name) return entry.id;
    }
    return 0;
}

}  // namespace

uint16_t LanguageIdForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const size_t end = locale.find_first_of(".@");
    // Example: "pt_BR.UTF-8@euro" becomes "pt_BR" here.
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    const size_t underscore = locale.find('_');
    std::string language(locale.substr(0, underscore));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty name, or one starting with '_' or '.', ends here with 1033.
    if (language.empty()) return kEnglishUnitedStates;
    if (underscore != std::string_view::npos) {
        std::string territory(locale.substr(underscore + 1));
        for (char& c : territory)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // "fr_ca" is tried as "fr_CA" and gives 3084; an unknown territory such as "fr_XX" falls
        // through to the language entry.
        if (const uint16_t id = Find(language + "_" + territory)) return id;
    }
    // A bare language such as "de" takes its main country's id, 1031; "C" and "POSIX" lowercase to
    // names absent from the table and yield 1033.
    const uint16_t id = Find(language);
    return id != 0 ? id : kEnglishUnitedStates;
}

}  // namespace platform

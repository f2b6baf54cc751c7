/*
 * Turns a locale name into a language, and a language into its name. LanguageFromLocale cuts off
 * the encoding and modifier, lower-cases the rest and looks up the part before the first separator
 * in a table. Chinese takes a path of its own, because its written form depends on the tags that
 * follow the code.
 */
#include "engine/platform/SystemLanguage.h"

#include <cctype>
#include <optional>
#include <string>

namespace Engine {

namespace {

// One row of the lookup table. Several codes may lead to the same language, but a code should
// appear once, as the first match wins. Codes must be lower case, since they are compared with
// lower-cased input.
struct Code {
    const char* code;
    SystemLanguage language;
};

// ISO 639 codes, with the older ones some systems still use (iw, in, sh).
constexpr Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sh", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// `tags`: what follows "zh" up to the encoding, lower-cased, e.g. "_tw" or "-hans-hk". A
// script tag decides before a region.
SystemLanguage Chinese(std::string_view tags) {
    // Kept apart so that the order of the tags does not matter: "-hans-hk" sets script to
    // simplified and region to traditional, and the script wins. Within one group the later tag
    // replaces the earlier.
    std::optional<SystemLanguage> script, region;
    while (!tags.empty()) {
        // Each pass starts on a separator, and taking it off guarantees progress: with "__tw" the
        // first tag is empty, yet the loop moves on and finds "tw" next.
        tags.remove_prefix(1);  // the '_' or '-'
        // Without another separator the search gives npos, and substr then takes everything left,
        // so the last tag needs no special case.
        const std::string_view tag = tags.substr(0, tags.find_first_of("_-"));
        tags.remove_prefix(tag.size());
        if (tag == "hant")
            script = SystemLanguage::ChineseTraditional;
        else if (tag == "hans")
            script = SystemLanguage::ChineseSimplified;
        else if (tag == "tw" || tag == "hk" || tag == "mo")
            region = SystemLanguage::ChineseTraditional;
        else if (tag == "cn" || tag == "sg")
            region = SystemLanguage::ChineseSimplified;
    }
    // With neither a known script nor a known region, as for plain "zh", the general Chinese value
    // is returned.
    return script.value_or(region.value_or(SystemLanguage::Chinese));
}

}  // namespace

const char* ToString(SystemLanguage language) {
    // Indexed by the enum's value, so the order must match the declaration in the header exactly:
    // Afrikaans is 0, Arabic 1, Basque 2. A language inserted in only one of the two lists would
    // shift every name after it.
    static constexpr const char* kNames[] = {"Afrikaans",
                                             "Arabic",
                                             "Basque",
                                             "Belarusian",
                                             "Bulgarian",
                                             "Catalan",
                                             "Chinese",
                                             "Czech",
                                             "Danish",
                                             "Dutch",
                                             "English",
                                             "Estonian",
                                             "Faroese",
                                             "Finnish",
                                             "French",
                                             "German",
                                             "Greek",
                                             "Hebrew",
                                             "Hungarian",
                                             "Icelandic",
                                             "Indonesian",
                                             "Italian",
                                             "Japanese",
                                             "Korean",
                                             "Latvian",
                                             "Lithuanian",
                                             "Norwegian",
                                             "Polish",
                                             "Portuguese",
                                             "Romanian",
                                             "Russian",
                                             "SerboCroatian",
                                             "Slovak",
                                             "Slovenian",
                                             "Spanish",
                                             "Swedish",
                                             "Thai",
                                             "Turkish",
                                             "Ukrainian",
                                             "Vietnamese",
                                             "ChineseSimplified",
                                             "ChineseTraditional",
                                             "Unknown"};
    // A negative value becomes a very large index here, so the single comparison below covers both
    // ends of the range.
    const auto index = static_cast<std::size_t>(language);
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // Cut at the first '.' or '@', so "zh_TW.Big5" becomes "zh_tw" and "sr_RS@latin" becomes
    // "sr_rs". A name with neither is kept whole.
    const std::string name = Lower(locale.substr(0, locale.find_first_of(".@")));
    const std::size_t end = name.find_first_of("_-");
    // "pt_br" gives "pt" and "en" stays whole, as end is then npos. Outside Chinese the region is
    // ignored.
    const std::string code = name.substr(0, end);
    // "zh" has no row in the table. Without a separator an empty view is passed, because substr at
    // npos would throw. Otherwise the view starts at the separator, which Chinese expects, and
    // points into name, which outlives the call.
    if (code == "zh")
        return Chinese(end == std::string::npos ? std::string_view()
                                                : std::string_view(name).substr(end));
    // The whole code must match, so a three-letter code such as "deu" gives Unknown, and so does
    // an empty locale.
    for (const Code& c : kCodes)
        if (code == c.code) return c.language;
    return SystemLanguage::Unknown;
}

}  // namespace Engine

#pragma once

#include <string_view>

namespace Engine {

// The languages the game can tell apart, named as the GM service expects them.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown
};

// "German", "ChineseSimplified", "Unknown".
const char* ToString(SystemLanguage language);

// The language of a POSIX locale name ("de_DE.UTF-8", "pt_BR", "zh_TW.Big5", "sr_RS@latin")
// or a BCP 47 tag ("zh-Hant", "en-GB"). Chinese is split into its simplified and
// traditional forms when the region or script says which; "C", "POSIX" and anything not
// listed give Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

}  // namespace Engine

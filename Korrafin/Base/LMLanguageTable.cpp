/*
 * Holds a constant table of languages in which a row's position is its language code, with lookups
 * in both directions. An index leads straight to a row; a display name is searched for in a map
 * built from the table on first use, and the key found there leads back to the row. Either half of
 * a row may be null, and the functions treat this differently: the map needs only a display name,
 * while the list of names needs a code as well.
 */
#include "Korrafin/Base/LMFunctions.h"

#include <mutex>

namespace {

// One table row. Row 86 has a code but no name, row 29 a name but no code, and rows 95 to 127 have
// neither, which keeps the later rows at their right positions.
struct LanguageEntry {
    // Three characters, where a two-letter code is padded with a space, as in "hr "; the padding
    // is handed out unchanged. Codes can repeat: "chi" stands in rows 19 and 33, so a code does
    // not identify a row.
    const char* code;
    // Also the search key of lm_get_mov_iso639_2_lang_code(), so respelling a name makes lookups
    // by the old spelling fall back to row 0.
    const char* display;
};

// Indexed by the QuickTime (Macintosh) language code.
const LanguageEntry kLanguages[139] = {
    {"eng", "English"}, // 0
    {"fra", "French"}, // 1
    {"ger", "German"}, // 2
    {"ita", "Italian"}, // 3
    {"dut", "Dutch"}, // 4
    {"swe", "Swedish"}, // 5
    {"spa", "Spanish"}, // 6
    {"dan", "Danish"}, // 7
    {"por", "Portuguese"}, // 8
    {"nor", "Norwegian"}, // 9
    {"heb", "Hebrew"}, // 10
    {"jpn", "Japanese"}, // 11
    {"ara", "Arabic"}, // 12
    {"fin", "Finnish"}, // 13
    {"gre", "Greek"}, // 14
    {"ice", "Icelandic"}, // 15
    {"mlt", "Maltese"}, // 16
    {"tur", "Turkish"}, // 17
    {"hr ", "Croatian"}, // 18
    {"chi", "Traditional Chinese"}, // 19
    {"urd", "Urdu"}, // 20
    {"hin", "Hindi"}, // 21
    {"tha", "Thai"}, // 22
    {"kor", "Korean"}, // 23
    {"lit", "Lithuanian"}, // 24
    {"pol", "Polish"}, // 25
    {"hun", "Hungarian"}, // 26
    {"est", "Estonian"}, // 27
    {"lav", "Lettish"}, // 28
    {nullptr, "Sami"}, // 29
    {"fo ", "Faroese"}, // 30
    {nullptr, "Farsi"}, // 31
    {"rus", "Russian"}, // 32
    {"chi", "Simplified Chinese"}, // 33
    {nullptr, "Flemish"}, // 34
    {"iri", "Irish"}, // 35
    {"alb", "Albanian"}, // 36
    {"ron", "Romanian"}, // 37
    {"ces", "Czech"}, // 38
    {"slk", "Slovak"}, // 39
    {"slv", "Slovenian"}, // 40
    {"yid", "Yiddish"}, // 41
    {"sr ", "Serbian"}, // 42
    {"mac", "Macedonian"}, // 43
    {"bul", "Bulgarian"}, // 44
    {"ukr", "Ukrainian"}, // 45
    {"bel", "Belarusian"}, // 46
    {"uzb", "Uzbek"}, // 47
    {"kaz", "Kazakh"}, // 48
    {"aze", "Azerbaijani"}, // 49
    {"aze", "AzerbaijanAr"}, // 50
    {"arm", "Armenian"}, // 51
    {"geo", "Georgian"}, // 52
    {"mol", "Moldavian"}, // 53
    {"kir", "Kirghiz"}, // 54
    {"tgk", "Tajiki"}, // 55
    {"tuk", "Turkmen"}, // 56
    {"mon", "Mongolian"}, // 57
    {nullptr, "MongolianCyr"}, // 58
    {"pus", "Pashto"}, // 59
    {"kur", "Kurdish"}, // 60
    {"kas", "Kashmiri"}, // 61
    {"snd", "Sindhi"}, // 62
    {"tib", "Tibetan"}, // 63
    {"nep", "Nepali"}, // 64
    {"san", "Sanskrit"}, // 65
    {"mar", "Marathi"}, // 66
    {"ben", "Bengali"}, // 67
    {"asm", "Assamese"}, // 68
    {"guj", "Gujarati"}, // 69
    {"pa ", "Punjabi"}, // 70
    {"ori", "Oriya"}, // 71
    {"mal", "Malayalam"}, // 72
    {"kan", "Kannada"}, // 73
    {"tam", "Tamil"}, // 74
    {"tel", "Telugu"}, // 75
    {nullptr, "Sinhala"}, // 76
    {"bur", "Burmese"}, // 77
    {"khm", "Khmer"}, // 78
    {"lao", "Lao"}, // 79
    {"vie", "Vietnamese"}, // 80
    {"ind", "Indonesian"}, // 81
    {"tgl", "Tagalog"}, // 82
    {"may", "MalayRoman"}, // 83
    {"may", "MalayArabic"}, // 84
    {"amh", "Amharic"}, // 85
    {"tir", nullptr}, // 86
    {"orm", "Oromo"}, // 87
    {"som", "Somali"}, // 88
    {"swa", "Swahili"}, // 89
    {nullptr, "Kinyarwanda"}, // 90
    {"run", "Rundi"}, // 91
    {nullptr, "Nyanja"}, // 92
    {"mlg", "Malagasy"}, // 93
    {"epo", "Esperanto"}, // 94
    {nullptr, nullptr}, // 95
    {nullptr, nullptr}, // 96
    {nullptr, nullptr}, // 97
    {nullptr, nullptr}, // 98
    {nullptr, nullptr}, // 99
    {nullptr, nullptr}, // 100
    {nullptr, nullptr}, // 101
    {nullptr, nullptr}, // 102
    {nullptr, nullptr}, // 103
    {nullptr, nullptr}, // 104
    {nullptr, nullptr}, // 105
    {nullptr, nullptr}, // 106
    {nullptr, nullptr}, // 107
    {nullptr, nullptr}, // 108
    {nullptr, nullptr}, // 109
    {nullptr, nullptr}, // 110
    {nullptr, nullptr}, // 111
    {nullptr, nullptr}, // 112
    {nullptr, nullptr}, // 113
    {nullptr, nullptr}, // 114
    {nullptr, nullptr}, // 115
    {nullptr, nullptr}, // 116
    {nullptr, nullptr}, // 117
    {nullptr, nullptr}, // 118
    {nullptr, nullptr}, // 119
    {nullptr, nullptr}, // 120
    {nullptr, nullptr}, // 121
    {nullptr, nullptr}, // 122
    {nullptr, nullptr}, // 123
    {nullptr, nullptr}, // 124
    {nullptr, nullptr}, // 125
    {nullptr, nullptr}, // 126
    {nullptr, nullptr}, // 127
    {"wel", "Welsh"}, // 128
    {"baq", "Basque"}, // 129
    {"cat", "Catalan"}, // 130
    {"lat", "Latin"}, // 131
    {"que", "Quechua"}, // 132
    {"grn", "Guarani"}, // 133
    {"aym", "Aymara"}, // 134
    {"tat", "Tatar"}, // 135
    {"uig", "Uighur"}, // 136
    {"dzo", "Dzongkha"}, // 137
    {"jav", "JavaneseRom"}, // 138
};

} // namespace

QString lm_get_mov_iso639_2_lang_code_by_index(int index)
{
    // The range tests come first so that the table is not read outside its bounds for -1 or 139.
    if (index < 0 || index > 138 || !kLanguages[index].code)
        return QString(QLatin1String(""));
    return QString::fromLatin1(kLanguages[index].code);
}

const pf::ValueDictionary& lm_get_mov_iso639_2_lang_display_map()
{
    static pf::ValueDictionary map;
    static std::once_flag once;
    // Built once even if several threads ask together; the map is not changed afterwards, so the
    // returned reference can be read without a lock.
    std::call_once(once, [] {
        for (int i = 0; i < 139; ++i) {
            // Keys are row numbers as decimal text. Rows without a name leave gaps, so 105 of the
            // 139 rows appear.
            if (kLanguages[i].display)
                map[QString::number(i)] = pf::Value(QString::fromLatin1(kLanguages[i].display));
        }
    });
    return map;
}

QString lm_get_mov_iso639_2_lang_code(const QString& display)
{
    for (const auto& [key, value] : lm_get_mov_iso639_2_lang_display_map()) {
        // The match is exact, including case: "French" is found under key "1" and gives "fra".
        // "Farsi" is found too, but row 31 has no code, so it gets the answer for a missing code
        // and not the fallback below.
        if (value.toString() == display)
            return lm_get_mov_iso639_2_lang_code_by_index(key.toInt());
    }
    // An unknown name is treated as row 0 and gives "eng".
    return lm_get_mov_iso639_2_lang_code_by_index(0);
}

// Lists the 98 names that have a code, in table order. A position in this list is not a language
// code: row 29 is left out, so "Faroese" from row 30 stands at position 29.
QStringList lm_get_mov_iso639_2_lang_displays()
{
    QStringList names;
    for (int i = 0; i < 139; ++i) {
        if (kLanguages[i].code && *kLanguages[i].code && kLanguages[i].display)
            names.append(QString::fromLatin1(kLanguages[i].display));
    }
    return names;
}

/*
 * Checks free functions that translate between names, numeric ids and plain structs: codecs, the
 * movie output format and its dictionary form, channel layouts, pixel codes, languages, and small
 * rounding and time helpers. The tests call them directly with literal inputs and compare the
 * answers with literals or FFmpeg's constants; they share no state and can run in any order. Much
 * of what they pin is the answer to unknown input, which differs by function: 0, -1, an empty
 * string, or English.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LibMedia.h"

#include <gtest/gtest.h>

TEST(FormatFunctions, CodecIdsByNameFollowAliasesAndDecoders)
{
    // FFmpeg's own name for this codec is mpeg2video; mpeg2 is not one, so the next two lookups
    // need an alias that also ignores case.
    const int mpeg2 = lm_get_codec_id_by_name(QStringLiteral("mpeg2video"));
    EXPECT_EQ(mpeg2, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("mpeg2")), mpeg2);
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("MPEG2")), mpeg2);
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("AC-3")), AV_CODEC_ID_AC3);
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("ac-3")), lm_get_codec_id_by_name(QStringLiteral("ac3")));
    // An encoder-only name has no decoder.
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("libx264")), 0);
    EXPECT_EQ(lm_get_codec_id_by_name(QStringLiteral("no-such-codec")), 0);

    // QString's == treats null and empty as equal, so only the isNull check that follows shows
    // that id 0 gives an empty, non-null name.
    EXPECT_EQ(lm_get_codec_name_by_id(0), QString(QLatin1String("")));
    EXPECT_FALSE(lm_get_codec_name_by_id(0).isNull());
    EXPECT_EQ(lm_get_codec_name_by_id(AV_CODEC_ID_AC3), QStringLiteral("ac3"));
}

TEST(FormatFunctions, OutputFormatDictionaryRoundTripAndMissingKeys)
{
    LMFFMovieFileOutputFormat f = lm_get_default_movie_file_ouput_format();
    EXPECT_EQ(f.video_bitrate, 20000000);
    EXPECT_EQ(f.frameTime, 1);
    // 3 is the stereo mask: front left (1) plus front right (2).
    EXPECT_EQ(f.channel_layout, 3u);
    EXPECT_EQ(f.sample_rate, 44100);
    EXPECT_EQ(f.audio_bitrate, 192000);

    f.width = 720;
    f.height = 480;
    f.framerate = 30000;
    f.frameTime = 1001;
    f.aspect = 16.0f / 9.0f;
    f.channel_layout = AV_CH_LAYOUT_5POINT1;
    const pf::ValueDictionary dict = lm_movie_file_ouput_format_to_dict(f);
    EXPECT_EQ(dict.size(), 11u);
    // The 5.1 mask would fit in 32 bits, so the round trip alone would not notice a layout stored
    // too narrowly; the stored width is checked directly.
    EXPECT_EQ(dict.at("width").integerBits(), 32);
    EXPECT_EQ(dict.at("channel_layout").integerBits(), 64);
    EXPECT_EQ(dict.at("aspect").kind(), pf::Value::Kind::Float);
    EXPECT_EQ(lm_movie_file_ouput_format_from_dict(dict), f);

    // Missing keys give zeros, not the defaults.
    EXPECT_EQ(lm_movie_file_ouput_format_from_dict({}), LMFFMovieFileOutputFormat{});

    LMFFMovieFileOutputFormat zero{};
    movieFileOutputFormatToDefaults(&zero);
    EXPECT_EQ(zero, lm_get_default_movie_file_ouput_format());
}

TEST(FormatFunctions, SmallNumericHelpers)
{
    // An alignment of zero or below leaves plain rounding to the nearest integer. With 4 the
    // result is a multiple of 4: 1277.9 lies 1.9 above 1276 and 2.1 below 1280, and gives 1276.
    EXPECT_EQ(lm_round_to_align(0, 7.4), 7);
    EXPECT_EQ(lm_round_to_align(-3, 7.6), 8);
    EXPECT_EQ(lm_round_to_align(4, 1279.6), 1280);
    EXPECT_EQ(lm_round_to_align(4, 1277.9), 1276);

    EXPECT_EQ(lm_default_time_base(), 1000000);
    EXPECT_DOUBLE_EQ(lm_ff_time_to_double(1500000), 1.5);

    EXPECT_EQ(lm_get_default_channel_layout(1), uint64_t(AV_CH_LAYOUT_MONO));
    EXPECT_EQ(lm_get_default_channel_layout(2), uint64_t(AV_CH_LAYOUT_STEREO));
    EXPECT_EQ(lm_get_channel_layout_by_name(QStringLiteral("stereo")), uint64_t(AV_CH_LAYOUT_STEREO));
    EXPECT_EQ(lm_get_channel_layout_by_name(QStringLiteral("no such layout")), 0u);
    EXPECT_EQ(lm_get_channel_layout_nb_channels(AV_CH_LAYOUT_5POINT1), 6);
    EXPECT_EQ(lm_get_default_sample_fmt(), 3);

    const LMFFAudioFormat a = lm_get_default_audio_format();
    EXPECT_EQ(a.sample_fmt, AV_SAMPLE_FMT_FLT);
    EXPECT_EQ(a.sample_rate, 44100);
    EXPECT_TRUE(isFFAudioFormatEqual(a, {3, 3, 44100}));
    EXPECT_FALSE(isFFAudioFormatEqual(a, {3, 3, 48000}));

    // Two readings can fall on the same tick, hence "not earlier" and not "later".
    const fftime before = lm_wall_absolute_fftime();
    EXPECT_GE(lm_wall_absolute_fftime(), before);

    // A code is either four characters packed with the first in the top byte, or a small number
    // such as 32. 12345 matches nothing and gives -1, the value of AV_PIX_FMT_NONE.
    EXPECT_EQ(lm_get_pix_fmt_by_pix_code(('B' << 24) | ('G' << 16) | ('R' << 8) | 'A'), AV_PIX_FMT_BGRA);
    EXPECT_EQ(lm_get_pix_fmt_by_pix_code(32), AV_PIX_FMT_ARGB);
    EXPECT_EQ(lm_get_pix_fmt_by_pix_code(('y' << 24) | ('u' << 16) | ('v' << 8) | 's'), AV_PIX_FMT_YUYV422);
    EXPECT_EQ(lm_get_pix_fmt_by_pix_code(12345), -1);
}

TEST(FormatFunctions, LanguageTable)
{
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code_by_index(5), QStringLiteral("swe"));
    // A two-letter code padded to three characters; the trailing space is part of the answer.
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code_by_index(18), QStringLiteral("hr "));
    // Index 29 has a display name in the map below, Sami, but no code here, and the display list
    // leaves it out.
    for (int index : {-1, 139, 100, 29})
        EXPECT_EQ(lm_get_mov_iso639_2_lang_code_by_index(index), QString()) << index;

    const QStringList displays = lm_get_mov_iso639_2_lang_displays();
    ASSERT_GE(displays.size(), 3);
    EXPECT_EQ(displays.mid(0, 3), (QStringList{"English", "French", "German"}));
    EXPECT_FALSE(displays.contains(QStringLiteral("Sami")));
    EXPECT_TRUE(displays.contains(QStringLiteral("Lettish")));
    EXPECT_TRUE(displays.contains(QStringLiteral("JavaneseRom")));

    const pf::ValueDictionary& map = lm_get_mov_iso639_2_lang_display_map();
    // Both calls return the same object, so the map is shared and not rebuilt per call.
    EXPECT_EQ(&map, &lm_get_mov_iso639_2_lang_display_map());
    EXPECT_EQ(map.count(QStringLiteral("86")), 0u);
    EXPECT_EQ(map.at(QStringLiteral("29")).toString(), QStringLiteral("Sami"));
    EXPECT_EQ(map.at(QStringLiteral("87")).toString(), QStringLiteral("Oromo"));

    // The lookup goes by the table's own display names: Lettish is one, Latvian is not and falls
    // back to eng just as Klingon does.
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code(QStringLiteral("Lettish")), QStringLiteral("lav"));
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code(QStringLiteral("Latvian")), QStringLiteral("eng"));
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code(QStringLiteral("Klingon")), QStringLiteral("eng"));
    EXPECT_EQ(lm_get_mov_iso639_2_lang_code(QStringLiteral("Welsh")), QStringLiteral("wel"));
}

TEST(FormatFunctions, LanguageDisplayNames)
{
    EXPECT_EQ(LibMedia::displayStringForLanguage(QStringLiteral("fr")), QStringLiteral("French"));
    EXPECT_EQ(LibMedia::displayStringForLanguage(QStringLiteral("deu")), QStringLiteral("German"));
    // Unknown codes fall back to English; a three-letter one is first retried with two letters.
    EXPECT_EQ(LibMedia::displayStringForLanguage(QStringLiteral("qq")), QStringLiteral("English"));
    // frx is cut to fr, which is known, so the English fallback is not reached.
    EXPECT_EQ(LibMedia::displayStringForLanguage(QStringLiteral("frx")), QStringLiteral("French"));
    EXPECT_EQ(LibMedia::displayStringForLanguage(QString()), QStringLiteral("English"));
}

// The engine's exported plain functions.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Value.h"

#include <QString>
#include <QStringList>

struct AVDictionary;

int32_t lm_default_time_base();
double lm_ff_time_to_double(fftime t);
// The host's monotonic counter, in nanoseconds.
uint64_t lm_wall_absolute_time();
fftime lm_wall_absolute_fftime();
int lm_round_to_align(int align, double value);

uint64_t lm_get_default_channel_layout(int channels);
uint64_t lm_get_channel_layout_by_name(const QString& name);
int lm_get_channel_layout_nb_channels(uint64_t layout);
int lm_get_default_sample_fmt();
LMFFAudioFormat lm_get_default_audio_format();
bool isFFAudioFormatEqual(LMFFAudioFormat a, LMFFAudioFormat b);

LMFFMovieFileOutputFormat lm_get_default_movie_file_ouput_format();
void movieFileOutputFormatToDefaults(LMFFMovieFileOutputFormat* format);
pf::ValueDictionary lm_movie_file_ouput_format_to_dict(LMFFMovieFileOutputFormat format);
LMFFMovieFileOutputFormat lm_movie_file_ouput_format_from_dict(const pf::ValueDictionary& dict);

int lm_get_codec_id_by_name(const QString& name);
QString lm_get_codec_name_by_id(int codecId);
void lm_ff_dump_av_dict(const AVDictionary* dict);

// The QuickTime language table (indexes 0 to 138).
QString lm_get_mov_iso639_2_lang_code_by_index(int index);
QString lm_get_mov_iso639_2_lang_code(const QString& display);
QStringList lm_get_mov_iso639_2_lang_displays();
const pf::ValueDictionary& lm_get_mov_iso639_2_lang_display_map();

// FFmpeg pixel format for a Core Video pixel-format code; -1 when there is none.
int lm_get_pix_fmt_by_pix_code(uint32_t code);

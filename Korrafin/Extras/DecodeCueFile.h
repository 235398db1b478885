// Reading CD cue sheets: the tracks of one audio file with their start and stop times, ready
// to cut the file into segment movies. Reading the sheet's file and making the segments are
// the caller's business.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace DecodeCueFile {

// One dictionary per TRACK line, in sheet order, with the keys "title", "performer",
// "gap_start" (INDEX 00), "track_start" (INDEX 01), "start" (the later of the two), "file"
// (the name on the sheet's last FILE line) and "stop" (the next track's start, when later).
// Times are fftime numbers; a key whose line is missing is absent. Never fails: lines it does
// not understand are skipped.
std::vector<pf::ValueDictionary> decodeCueString(const QString& sheet);

// The tokens of one line: split at spaces and tabs outside quotes; a token in double or single
// quotes keeps its spaces and loses its quotes. Empty tokens are dropped.
QStringList componentsSeparatedByCueSpace(const QString& line);

// "mm:ss:ff" (frames of 1/75 s) in microseconds, the part of a microsecond dropped; 0 unless
// the text has exactly three parts.
fftime fftimeFromCueTime(const QString& time);

} // namespace DecodeCueFile

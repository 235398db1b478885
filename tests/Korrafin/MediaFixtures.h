// Media files the engine tests decode, made once per build tree by the ffmpeg program.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class LMFFMedia;

namespace mediafixtures {

// 4 s, 320x240 at 25 fps with 48 kHz stereo AAC (planar float) and two chapters.
QString videoAudioChapters();
// 14 s H.264 at 25 fps with a keyframe every 2 s and B-frames, no audio.
QString gopTwoSeconds();
// 3 s of video whose audio starts 1 s late.
QString lateAudio();
// MP3 with an attached cover picture.
QString mp3WithCover();
// AAC audio only.
QString audioOnly();
// A clip whose display matrix turns it by 90 degrees, and the upright picture ffmpeg makes of it.
QString rotatedClip();
QString rotatedClipUprightPng();
QString palClip();
QString ntscClip();
// An MPEG-2 program stream, 25 fps with a GOP of 12 and B-frames, with MP2 audio.
QString mpeg2ProgramStream();
// A stream made as for a DVD (NTSC, B-frames, AC-3 beside the video) at a small size.
QString dvdLikeVob();
// Subtitle files whose texts hold commas.
QString assSubtitles();
QString srtSubtitles();

// Writes a fixture file so that other test processes never see it half written.
void writeFixtureAtomically(const QString& path, const QByteArray& bytes);

// Frames ffprobe counts by decoding the file's first video stream.
int ffprobeFrameCount(const QString& path);

// Medias made from a file, failing the test when there are none.
std::vector<std::shared_ptr<LMFFMedia>> mediasOf(const QString& path);

} // namespace mediafixtures

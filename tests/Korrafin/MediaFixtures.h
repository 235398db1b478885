// Media files the engine tests decode, made once per build tree by the ffmpeg program.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class LMFFMedia;
class QImage;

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
// A 4 s Matroska clip (video and audio) cut after 20 % of its bytes: its index and stream
// durations are lost, its header still says 4 s.
QString cutMatroska();
// Elementary streams without container timing: 3 s of raw H.264 and of MPEG-2 video.
QString rawH264();
QString elementaryMpeg2();
// 2 s of MPEG-4 video in AVI at 25 fps: its time base is one frame.
QString aviClip();
// One 320x240 JPEG picture, and the same cut inside its header.
QString singleJpeg();
QString truncatedJpeg();
// A WAV file that holds no sample.
QString sampleLessWav();
// 2 s of video and AC-3 sound in an MPEG transport stream.
QString transportStream();
// The end of a file's last packet of the first stream of a kind ("v" or "a"), as ffprobe
// reads it through the whole file; seconds from the first packet of that stream.
double ffprobeStreamEnd(const QString& path, const QString& kind);
// Subtitle files whose texts hold commas.
QString assSubtitles();
QString srtSubtitles();

// Writes a fixture file so that other test processes never see it half written.
void writeFixtureAtomically(const QString& path, const QByteArray& bytes);

// Frames ffprobe counts by decoding the file's first video stream.
int ffprobeFrameCount(const QString& path);

// Medias made from a file, failing the test when there are none.
std::vector<std::shared_ptr<LMFFMedia>> mediasOf(const QString& path);

// Mean absolute difference of two pictures, per channel (0 to 255): 255 for pictures of two
// sizes, not a number when either is missing, so that no comparison of it passes.
double pictureDifference(const QImage& a, const QImage& b);

} // namespace mediafixtures

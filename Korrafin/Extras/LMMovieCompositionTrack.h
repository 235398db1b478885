// One stream of a source file placed on a composition's output timeline. Every track reads
// its file through a source of its own, even when several tracks come from one file.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <memory>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodecParameters;
struct AVPacket;
struct AVStream;
class LMMediaSource;

class LMMovieCompositionTrack : public pf::Object {
    PF_OBJECT_NO_KEYS(LMMovieCompositionTrack, pf::Object)

public:
    LMMovieCompositionTrack();
    ~LMMovieCompositionTrack() override;

    // A new track at position 0 with rate 1.
    static std::shared_ptr<LMMovieCompositionTrack> makeTrack();
    // One track per stream of the file, each with its own source; none when the file cannot
    // be opened or holds no stream.
    static std::vector<std::shared_ptr<LMMovieCompositionTrack>> tracksWithPath(const QString& path);

    std::shared_ptr<LMMediaSource> source() const { return m_source; }
    void setSource(std::shared_ptr<LMMediaSource> source) { m_source = std::move(source); }
    QString path() const;
    // Replaces the source with a new one for the path.
    void setPath(const QString& path);

    // The stream's index in the source file.
    int track() const { return m_track; }
    void setTrack(int track) { m_track = track; }
    // The output stream the track is copied to; -1 when it is not copied.
    int map() const { return m_map; }
    void setMap(int map) { m_map = map; }
    // Output time (seconds) at which the source's start time is placed.
    double position() const { return m_position; }
    void setPosition(double position) { m_position = position; }
    // Kept and archived; a stream copy cannot change the speed.
    double rate() const { return m_rate; }
    void setRate(double rate) { m_rate = rate; }
    bool finished() const { return m_finished; }
    void setFinished(bool finished) { m_finished = finished; }
    // Decode time (seconds, source timeline) of the last packet read.
    double dts() const { return m_dts; }
    void setDts(double dts) { m_dts = dts; }
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code) { m_languageCode = code; }

    // Opens the source once; answers whether it is open.
    bool open();
    // Of the source, in seconds.
    double duration() const;
    double startTime() const;

    // The source stream `track`, opening the source first; nil when it cannot be had.
    AVStream* avstream();
    // The stream's coded parameters (what a codec context was to older FFmpeg), or nil.
    AVCodecParameters* codecContext();
    int codecID();
    AVMediaType mediaType();
    bool isVideo() { return mediaType() == AVMEDIA_TYPE_VIDEO; }
    bool isAudio() { return mediaType() == AVMEDIA_TYPE_AUDIO; }
    bool isSubtitle() { return mediaType() == AVMEDIA_TYPE_SUBTITLE; }

    // The source's next packet of any stream.
    bool readSourceFrame(AVPacket* packet);
    // The next packet of this track's stream (others are dropped); at the end of the file the
    // track is finished and the answer NO.
    bool readFrame(AVPacket* packet);

    // Keyed archive: "path", "position", "rate".
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<LMMediaSource> m_source;
    int m_track = 0;
    int m_map = -1;
    double m_position = 0;
    double m_rate = 1.0;
    bool m_finished = false;
    double m_dts = 0;
    QString m_languageCode;
};

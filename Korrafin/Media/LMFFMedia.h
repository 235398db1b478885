// One opened input placed on a movie timeline, with one stream decoder per container stream.
// It reads packets from the single demuxer its streams share, seeks with a keyframe-aware
// back-off, and answers the video frame, audio samples, raw packets and subtitles for a time.
//
// Not thread-safe: one thread at a time (the owning movie's decode queue).
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Base/LMPlacedImage.h"

#include "Core/Object.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVFrame;
class LMAssFrame;
class LMFFImage;
class LMFFMediaStream;
class LMMediaSource;

class LMFFMedia : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMedia, pf::Object)

public:
    explicit LMFFMedia(std::shared_ptr<LMMediaSource> source = {});
    ~LMFFMedia() override;

    static std::shared_ptr<LMFFMedia> mediaWithSource(std::shared_ptr<LMMediaSource> source);
    // An unopened media of the same class over a copy of the source, same position and
    // selections.
    virtual std::shared_ptr<LMFFMedia> copy() const;

    // Discardable content, answered trivially.
    bool beginContentAccess() { return true; }
    void endContentAccess() {}
    void discardContentIfPossible() {}
    bool isContentDiscarded() const { return false; }

    std::shared_ptr<LMMediaSource> source() const { return m_source; }
    void setSource(std::shared_ptr<LMMediaSource> source) { m_source = std::move(source); }
    fftime movie_position() const { return m_moviePosition; }
    void setMovie_position(fftime t) { m_moviePosition = t; }
    fftime last_pts() const { return m_lastPts; }
    const std::vector<std::shared_ptr<LMFFMediaStream>>& streams() const { return m_streams; }
    bool isCurrentSynced() const { return m_isCurrentSynced; }
    // A media that stops being current gives its video decoder's threads back.
    void setIsCurrentSynced(bool v);
    // Before it opens: its video decodes on one thread (a small picture among many).
    void setDecodesOnOneThread(bool v) { m_decodesOnOneThread = v; }
    LMIndexSet selectStreams() const { return m_selectStreams; }
    void setSelectStreams(LMIndexSet s) { m_selectStreams = std::move(s); }
    LMIndexSet selectAudios() const { return m_selectAudios; }
    void setSelectAudios(LMIndexSet s) { m_selectAudios = std::move(s); }
    LMIndexSet selectSubtitles() const { return m_selectSubtitles; }
    void setSelectSubtitles(LMIndexSet s) { m_selectSubtitles = std::move(s); }
    bool copy_audio_stream() const { return m_copyAudioStream; }
    void setCopy_audio_stream(bool v) { m_copyAudioStream = v; }
    bool copy_video_stream() const { return m_copyVideoStream; }
    void setCopy_video_stream(bool v) { m_copyVideoStream = v; }
    bool disableCacheVideo() const { return m_disableCacheVideo; }
    void setDisableCacheVideo(bool v) { m_disableCacheVideo = v; }
    bool disableVideo() const { return m_disableVideo; }
    void setDisableVideo(bool v) { m_disableVideo = v; }
    bool reversePlay() const { return m_reversePlay; }
    void setReversePlay(bool v) { m_reversePlay = v; }

    // Life and selection.
    bool open();
    void updateSelectStreams();
    bool isOpen() const;
    AVFormatContext* formatContext() const;
    fftime start_time() const;
    std::shared_ptr<LMFFMediaStream> mediaStreamForStreamIndex(unsigned index);

    // Information.
    std::vector<std::shared_ptr<LMFFMediaStream>> audios() const;
    std::vector<std::shared_ptr<LMFFMediaStream>> videos() const;
    std::vector<std::shared_ptr<LMFFMediaStream>> subtitles() const;
    std::shared_ptr<LMFFMediaStream> videoStream() const;
    std::shared_ptr<LMFFMediaStream> audioStream() const;
    std::shared_ptr<LMFFMediaStream> subtitleStream() const;
    bool hasAudio() const;
    bool hasVideo() const;
    bool hasSubtitle() const;
    QStringList audioNames() const;
    QStringList subtitleNames() const;
    double sample_aspect_ratio() const;
    LMFFVideoFormat videoFormat() const;
    float framerate() const;
    int64_t videoBitrate() const;
    LMFFAudioFormat audioFormat() const;
    int64_t audioBitrate() const;
    int64_t fileBitrate() const;
    fftime durationInStreams() const;
    fftime duration() const;

    // Reading; all times are media times.
    void seek(fftime t);
    // Decodes from the start until the stream gives a frame (or samples); answers whether it
    // did, and leaves the media sought to 0.
    bool streamYields(const std::shared_ptr<LMFFMediaStream>& stream);
    bool cacheNextFramePacket();
    bool forwardStream(const std::shared_ptr<LMFFMediaStream>& stream);
    bool isEnableForwardPacket(const std::shared_ptr<LMFFMediaStream>& stream) const;
    std::shared_ptr<LMFFImage> videoFrameImageAtTime(fftime t);
    void thumbnailAtTime(fftime t, fftime currentTime, const std::function<void(AVFrame*)>& block);

    // Audio: each buffer holds n interleaved stereo float frames per block.
    bool readSample(float* buffer, int n);
    bool readSample(float* buffer, const std::vector<std::shared_ptr<LMFFMediaStream>>& streams, int n);
    bool readSample(float* buffer, int nbStream, int n);
    bool readAudioStream(const std::shared_ptr<LMFFMediaStream>& stream, float* data, int n);

    // Stream copy.
    std::shared_ptr<LMFFImage> readNextVideoPacket();
    std::shared_ptr<LMFFImage> readNextAudioPacket();
    std::shared_ptr<LMFFImage> readNextPacketInStream(const std::shared_ptr<LMFFMediaStream>& stream);

    // Subtitles.
    // Decodes a picture subtitle stream's packets up to the time (reading at most a second
    // past it) and answers the picture when the time lies inside its display span.
    LMPlacedImage subtitleAtTime(fftime t);
    QString subtitleStringAtTime(fftime t);
    std::shared_ptr<LMAssFrame> readNextSubtitle();
    QStringList textsFromAVSubtitle() const { return {}; }
    void skip_cached_packet_for_stream(const std::shared_ptr<LMFFMediaStream>&) {}

private:
    // A single picture: it is queued again for every seek instead of seeking the demuxer.
    bool isStillPicture() const;
    void seekStillPicture();
    void clearQueues();
    // Seeks the demuxer back to an absolute time and reads until a packet with a time comes;
    // answers whether one did.
    bool landAt(fftime attempt);
    // Reads packets until one at or after the absolute time (at most about 1000).
    void readForwardTo(fftime target);
    // Opens the source afresh at its start and moves the streams over to it.
    bool reopenAtStart();
    // Every video stream holds a key packet shown at or before the absolute time.
    bool hasKeyPacketsBefore(fftime target) const;

    std::shared_ptr<LMMediaSource> m_source;
    fftime m_moviePosition = 0;
    fftime m_lastPts = 0;
    std::vector<std::shared_ptr<LMFFMediaStream>> m_streams;
    bool m_isCurrentSynced = false;
    bool m_decodesOnOneThread = false;
    LMIndexSet m_selectStreams;
    LMIndexSet m_selectAudios;
    LMIndexSet m_selectSubtitles;
    bool m_copyAudioStream = false;
    bool m_copyVideoStream = false;
    bool m_disableCacheVideo = false;
    bool m_disableVideo = false;
    bool m_reversePlay = false;
    std::vector<float> m_sampleScratch;
    // Per stream, the next decode time counted up for packets that carry none.
    std::vector<int64_t> m_nextMadeUpTimes;
    bool m_madeUpTimes = false;
    std::shared_ptr<LMFFImage> m_stillPacket;
};

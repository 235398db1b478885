// The engine's movie: medias each placed at its own position on one fftime timeline, an
// optional external subtitle media, one cached movie image that receives every decoded frame,
// a serial decode queue on which all decoding runs, and a playback graph fed from that queue.
//
// The clock: seek point + (sample frames taken from the movie since then) / 44100 s, so
// pictures follow the sound the output has played.
#pragma once

#include "Korrafin/Audio/LMOutputAudioGraphDelegate.h"
#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <QRectF>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pf {
class SerialQueue;
}
class LMAudioLine;
class LMEffectAudioUnit;
class LMFFImage;
class LMFFMedia;
class LMMovieImage;
class LMOutputAudioGraph;

class LMFFMovie : public pf::Object, public LMFFMovieInterface, public LMOutputAudioGraphDelegate {
    PF_OBJECT(LMFFMovie, pf::Object)

public:
    using MediaList = std::vector<std::shared_ptr<LMFFMedia>>;
    using MediaFilter = std::function<bool(const std::shared_ptr<LMFFMedia>&)>;
    using PacketAction = std::function<void(const std::shared_ptr<LMFFImage>& packet)>;

    LMFFMovie();
    // Stops the sound, drops queued decodes and waits for the one running (unless that is
    // the caller), then closes.
    ~LMFFMovie() override;

    static void open_debug_info();

    // Opening and closing.
    void openMedias(const MediaList& medias);
    bool openSubtitle(const QString& path);
    void close();

    // Timeline.
    fftime duration() const override { return m_duration.load(); }
    fftime getMaxMediaDuration() const;
    MediaList medias() const;
    std::shared_ptr<LMFFMedia> subtitle() const;
    std::shared_ptr<LMFFMedia> videoMedia() const;
    MediaList audios() const;
    MediaList videos() const;
    MediaList filterMedias(const MediaFilter& filter) const;
    static MediaList medias(const MediaList& list, const MediaFilter& filter);
    std::shared_ptr<LMFFMedia> currentVideoMedia() const;
    std::shared_ptr<LMFFMedia> currentAudioMedia() const;
    std::shared_ptr<LMFFMedia> videoMediaAtTime(fftime time) const;
    fftime currentVideoMediaMaxTime() const override;
    bool hasAudio() const override;
    bool hasVideo() const override;
    bool hasSubtitle() const;

    // Time.
    fftime currentTime() const override;
    void setCurrentTime(fftime time) override;
    void seek(fftime time);
    void update_current_time_to(fftime time);
    void updateCurrentMedias(bool force);
    void updateCurrentMedias();
    void flushOperation() override;
    // Lets every media's decoder go back to one thread and its frames, as a media that is not
    // current holds them; each is sought afresh when it decodes again. For a movie that is done
    // decoding for now (a title that is encoded).
    void releaseDecoders();
    bool forward() const { return true; }

    // Streams and modes.
    QStringList audioStreams() const;
    QStringList subtitleStreams() const;
    LMIndexSet selectAudioStreams() const;
    LMIndexSet selectSubtitleStreams() const;
    void setSelectAudioStreams(const LMIndexSet& streams);
    void setSelectSubtitleStreams(const LMIndexSet& streams);
    void setCopy_audio_stream(bool copy) override;
    void setCopy_video_stream(bool copy) override;
    void setDisableVideo(bool disable) override;
    void setExportMovie(bool exportMovie) override;
    bool isExportMovie() const { return m_exportMovie.load(); }
    void setReversePlay(bool reverse);
    bool isReversePlay() const { return m_reversePlay.load(); }

    // Format information.
    int videoCodec() const;
    LMFFVideoFormat videoFormat() const;
    int audioCodec() const;
    LMFFAudioFormat audioFormat() const;
    float framerate() const;
    int64_t videoBitrate() const;
    double sample_aspect_ratio() const;
    int64_t audioBitrate() const;
    int64_t fileBitrate() const;
    QSizeF videoSize() const override;
    QSizeF videoDisplaySize() const;
    bool isApplyVideoDisplaySize() const { return true; }
    int default_movie_rotate() const;
    LMFFAudioFormat defaultOutputFormat() const;

    // Frames.
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) override;
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action);
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override;
    void decodeImagePacketWithAction(const PacketAction& action);
    // Runs the block on the decode queue; inline when already there.
    void decodeImage(const std::function<void()>& block, bool waitUntilDone);
    QImage thumbnailAtTime(fftime time, QSizeF size) override;
    static QRectF scaleRect(QRectF inner, QRectF outer);
    virtual QSizeF get_fast_cache_size_with_width(int width, int height) const;
    void configOutputFormat(LMFFAudioFormat format) override;
    void configVideoEffectStream();
    std::shared_ptr<LMMovieImage> cached_movie_image() const;
    std::shared_ptr<LMFFMovieEffector> effector() override;
    // True when the frames need no edit at all and may go out as decoded.
    bool isNoneEditEffectImage();

    // Audio.
    bool readSample(float* buffer, int frames);
    bool readSample(float* buffer, int nbStream, int frames) override;
    void forwardAudioDecodeTime(double frames);
    std::shared_ptr<LMFFImage> readNextAudioPacket();
    void updateAudioPacketTime(const std::shared_ptr<LMFFImage>& packet);
    void openAudioOutput();
    std::shared_ptr<LMOutputAudioGraph> audioOutputGraph() const;
    void play() override;
    void pause() override;
    void stop();
    bool isPlay() const override;
    double playVolume() const;
    void setPlayVolume(double volume) override;
    double volume() const { return m_volume.load(); }
    void setVolume(double volume) { m_volume = volume; }
    void setRate(float rate);
    float rate() const;
    std::shared_ptr<LMAudioLine> audioLine() const;
    // The settings the effect unit was made from; nil without.
    std::optional<pf::ValueDictionary> effectAudioInfo() const;
    void updateEffectAudioWithInfo(const std::optional<pf::ValueDictionary>& info);
    // The graph's request on its audio thread: only queues the helper.
    void decodeMoreAudioDataToAudioOutput() override;
    void decodeMoreAudioDataToAudioOutputHelper();
    bool decodeAudioToAudioOutput();
    virtual bool onlyPlayOneAudioStream() const { return false; }

private:
    // Stops and drops the graph; the device closes before the graph goes.
    void dropAudioOutputGraph();
    std::shared_ptr<LMFFMedia> firstMedia(const MediaFilter& filter, bool last = false) const;
    void mixSamples(float* buffer, int nbStream, int frames);

    mutable std::mutex m_lock;
    MediaList m_medias;
    std::shared_ptr<LMFFMedia> m_subtitle;
    std::shared_ptr<LMFFMedia> m_videoMedia;
    std::shared_ptr<LMOutputAudioGraph> m_audioOutputGraph;
    std::shared_ptr<LMEffectAudioUnit> m_effectAudio;
    std::optional<pf::ValueDictionary> m_effectAudioDict;
    std::shared_ptr<LMAudioLine> m_audioLine;

    // Made with the movie and never replaced, so it is read without the lock.
    const std::shared_ptr<LMMovieImage> m_cachedMovieImage;
    std::unique_ptr<pf::SerialQueue> m_decodeQueue;
    // Export: the actions of frames asked for without waiting run here, in order, so that the
    // decode queue decodes the next frames while earlier ones are edited and drawn. Its backlog
    // is bounded by the frames the caller has in flight.
    std::unique_ptr<pf::SerialQueue> m_editQueue;
    std::atomic<double> m_volume { 1.0 };
    std::atomic<fftime> m_duration { 0 };
    // Written by seeks on the caller's thread, by the decode queue and by export reads.
    std::atomic<fftime> m_seekPoint { 0 };
    std::atomic<double> m_decodedSamples { 0 };
    // Keeps the clock's two halves (samples counted, frames queued in the output) in step:
    // a seek's reset never lands between a block being counted and being queued.
    mutable std::recursive_mutex m_clockLock;
    // The medias share one demuxer and decoder set per file: decode-queue work and export reads on
    // the caller's thread (audio blocks, audio packets) take turns through this. Taken before the
    // clock lock; recursive, as queue work may read audio inline.
    std::recursive_mutex m_mediaLock;
    std::atomic<bool> m_exportMovie { false };
    std::atomic<bool> m_reversePlay { false };
    std::atomic<bool> m_audioRequestPending { false };

    // Mixing reuses these instead of sizing stack arrays by the caller's frame count.
    std::mutex m_mixLock;
    std::vector<float> m_mixScratch;
    std::vector<float> m_playbackBlock;
};

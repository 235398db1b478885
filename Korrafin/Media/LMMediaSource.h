// One input of the engine: a media file opened with the FFmpeg demuxer, or in a subclass a
// byte source of another kind. It owns the demuxer context and turns itself into medias.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVStream;
class LMFFMedia;
class LMFFImage;

class LMMediaSource : public pf::Object {
    PF_OBJECT_NO_KEYS(LMMediaSource, pf::Object)

public:
    LMMediaSource();
    explicit LMMediaSource(const QString& path);
    ~LMMediaSource() override;

    // A new, unopened plain source (whichever class it is called through).
    static std::shared_ptr<LMMediaSource> mediaWithPath(const QString& path);
    // A new, unopened source of the same class with the same path: its own demuxer context.
    virtual std::shared_ptr<LMMediaSource> copy() const;

    QString fullpath() const;
    void setFullpath(const QString& path);

    virtual QString path() const;
    virtual QString name() const;
    virtual QString sourceKey() const;

    // Opens and probes; does nothing when open. Answers whether the source is open.
    bool open();
    // Why the last open or making of medias refused the input (FFmpeg's message, no stream,
    // no decoder); empty when nothing was refused.
    QString lastError() const;
    bool isOpen() const { return m_formatContext != nullptr; }
    // Opens the input afresh at its start, for a demuxer that cannot seek back. Keeps the old
    // demuxer (and answers NO) unless the new one holds at least `streams` streams of the
    // same kinds, so that the medias' streams can move over to it.
    bool reopen(unsigned streams);
    AVFormatContext* formatContext() const { return m_formatContext; }

    // Where the medias' time 0 lies: the container's start, or for a stream that carries no
    // start of its own (raw elementary video), the time of its first picture once known.
    fftime start_time() const;
    // Learnt by decoding from the start (the first call counts); used only when the container
    // gives no start.
    void setFirstPictureTime(fftime t);
    fftime duration() const;
    QString formatName() const;
    QStringList codecs() const;

    // What kinds of sources answer differently.
    virtual bool isDVD() const { return false; }
    virtual bool isSubtitle() const { return false; }
    // A DVD title's 16-entry subpicture palette of Y/Cr/Cb words.
    virtual std::optional<std::array<uint32_t, 16>> palette() const { return std::nullopt; }
    // The byte I/O a custom source reads through; nil for files FFmpeg opens by path.
    virtual AVIOContext* avio_context() { return nullptr; }
    virtual int64_t filesize() const { return 0; }
    // Nil lets the media name streams by their language.
    virtual std::optional<QStringList> audioNames() const { return std::nullopt; }
    virtual std::optional<QStringList> subtitleNames() const { return std::nullopt; }

    std::vector<std::shared_ptr<LMFFMedia>> createMedias();
    // One or two medias (video first), or none when the source holds neither usable video
    // nor usable audio.
    virtual std::vector<std::shared_ptr<LMFFMedia>> createMediasWithStreams(const LMIndexSet& streams);

    // The container's next packet, whatever its stream; nil at the end or on a read error.
    std::shared_ptr<LMFFImage> av_read_frame_image();

    bool isDRM() const;
    // One dictionary per chapter: "index", "id", "start", "stop" (microseconds), "title".
    pf::ValueArray find_chapters() const;
    int find_best_video_stream() const;
    static QString getMetadataValueForKey(const QString& key, const AVDictionary* dict);

    static fftime get_movie_real_start_time(const AVFormatContext* context);
    static fftime get_video_or_audio_stream_start_time(const AVFormatContext* context, const AVStream* stream);
    void guess_format_context_stream_duration();
    // Fills the durations of audio and video streams that FFmpeg knows only by estimate, or
    // not at all, from the ends of the last packets.
    void estimateStreamDurationsFromTheEnd();

    // Diagnostics.
    static void logMedadata(const AVDictionary* dict);
    void logFormatContext() const;
    void print_source_stream_info();

private:
    mutable std::mutex m_pathLock;
    QString m_fullpath;
    AVFormatContext* m_formatContext = nullptr;
    // Stream durations found from the last packets (stream time bases; none where not found),
    // kept for a demuxer opened afresh.
    std::vector<int64_t> m_estimatedDurations;
    QString m_lastError; // under m_pathLock
    void setLastError(const QString& reason);
    bool m_durationsEstimated = false;
    fftime m_firstPictureTime = kLMNoTime;
};

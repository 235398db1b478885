// Writes one media file with FFmpeg: the container follows the file name's extension; a
// video, an audio and optionally a subtitle stream are either encoded from frames and
// samples or copied packet by packet from an opened media. Paths ending ".dvd" get the DVD
// program-stream settings (MPEG-2 video for DVD-Video authoring).
//
// Every write is checked: the first failure (an encoder error, a refused packet, a full disk)
// sticks, later writes do nothing, and stopOutput() still closes everything and answers false.
//
// Calling order: setPath, setMovieFormat (setAudioInputFormat), openVideo / copyVideoMedia,
// openAudio / copyAudioMedia, openSubtitle, startOutput, writes, stopOutput.
// One thread at a time.
#pragma once

#include "ImageFilter/Image.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class LMDataImage;
class LMFFAudioResample;
class LMFFImage;
class LMFFImageColorspaceConverter;
class LMFFMedia;

class LMFFMovieFileOutput : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMovieFileOutput, pf::Object)

public:
    LMFFMovieFileOutput();
    // Frees whatever stopOutput() did not (no trailer is written then).
    ~LMFFMovieFileOutput() override;

    // Properties.
    std::shared_ptr<LMFFAudioResample> resample() const { return m_resample; }
    void setResample(std::shared_ptr<LMFFAudioResample> r) { m_resample = std::move(r); }
    std::shared_ptr<LMFFImageColorspaceConverter> videoConverter() const { return m_videoConverter; }
    void setVideoConverter(std::shared_ptr<LMFFImageColorspaceConverter> c) { m_videoConverter = std::move(c); }
    QString path() const;
    void setPath(const QString& path);
    LMFFMovieFileOutputFormat movieFormat() const;
    void setMovieFormat(const LMFFMovieFileOutputFormat& format);
    LMFFAudioFormat audioInputFormat() const;
    void setAudioInputFormat(const LMFFAudioFormat& format);

    // Stream setup.
    void openVideo();
    void openAudio();
    void openSubtitle(int codecId, const uint8_t* header, int length);
    void copyVideoMedia(const std::shared_ptr<LMFFMedia>& media);
    void copyAudioMedia(const std::shared_ptr<LMFFMedia>& media);

    bool isMovieOpen() const { return m_formatContext != nullptr; }
    bool isVideoOpen() const { return m_videoStream != nullptr; }
    bool isAudioOpen() const { return m_audioStream != nullptr; }
    bool isSubtitleOpen() const { return m_subtitleStream != nullptr; }
    AVFormatContext* formatContext() const { return m_formatContext; }
    AVStream* videoStream() const { return m_videoStream; }
    AVStream* audioStream() const { return m_audioStream; }
    AVStream* subtitleStream() const { return m_subtitleStream; }
    AVCodecContext* videoCodecContext() const { return m_videoCodec.get(); }
    AVCodecContext* audioCodecContext() const { return m_audioCodec.get(); }

    LMFFVideoFormat outputVideoFormat() const;
    LMFFAudioFormat outputAudioFormat() const;
    AVRational movieFrameDuration() const;

    // Start and stop. stopOutput answers false when any write failed (also earlier ones).
    bool startOutput();
    bool stopOutput();

    // The first write failure, sticky until the writer is gone.
    bool hasWriteError() const { return m_writeError != 0; }
    QString writeErrorReason() const { return m_writeErrorReason; }

    // Video.
    // An LMFFImage (frame or packet), an LMBitmapImage, or another picture (an LMDataImage in
    // a packed RGB format) drawn over the output size; a movie image writes nothing (its frame
    // is rendered first); nil a black frame unless the video is copied.
    void writeImage(const std::shared_ptr<pf::Object>& image);
    // Any picture, drawn over the output size; a null picture writes a black frame.
    void writeImage(const QImage& image);
    // An image of the filter layer (an edited frame): rendered into the output frame.
    void writeImage(const pf::image::Image& image);
    void writeVideoFrame(const AVFrame* frame);
    void writeCGContext(const QImage& context);
    void writeCGContext(const QImage& context, int duration);
    void writeLMDataImage(const std::shared_ptr<LMDataImage>& image);
    void writeEmptyVideoFrame();
    void writeVideoPacket(const std::shared_ptr<LMFFImage>& image);
    QImage createCGContext() const;
    void drawImage(const QImage& image, QImage& context) const;
    fftime video_output_time() const;

    // Audio.
    void writeAudioData(const QByteArray& data);
    void writeSample(const void* bytes, int frames);
    void writeAudioPacket(const std::shared_ptr<LMFFImage>& image);
    fftime audio_output_time() const;

    // Subtitles: pts in fftime.
    void writeSubtitle(const AVSubtitle* subtitle);

    // Hooks.
    virtual bool allowUpdateFrameTicks() const { return false; }
    virtual bool isAllowRawDataImageFrame() const { return true; }

    // Timing state (read by tests and the converter).
    int64_t video_pts() const { return m_videoPts; }
    int64_t audio_pts() const { return m_audioPts; }

protected:
    // Encodes one frame (nil drains) on the stream; answers whether a packet came out.
    bool writeFrame(const AVFrame* frame, AVStream* stream);
    void writePacket(AVPacket* packet, AVStream* stream);
    void writeRawVideoFrame(const AVFrame* frame, AVRational duration);
    void writeVideoFrameDuration(AVRational duration);

private:
    template <class Picture>
    void writePicture(const Picture& image);
    bool createFormatContextIfNeeded();
    AVStream* openOutputStream(int codecId, lmff::CodecContextPtr& context,
                               const std::function<void(AVStream*, AVCodecContext*, const AVCodec*)>& configure);
    AVStream* addCopyStream(const std::shared_ptr<LMFFMedia>& media, bool video);
    void writeCopiedPacket(const std::shared_ptr<LMFFImage>& image, bool video);
    bool writeSubtitleFrame(const AVSubtitle* subtitle);
    AVCodecContext* codecForStream(const AVStream* stream) const;
    void fail(int error, const char* what);
    void checkIOError(const char* what);
    void freeEverything();
    QString muxerName() const;
    // A video stream that encodes (not copied) and has not failed.
    bool canEncodeVideo() const;

    std::shared_ptr<LMFFAudioResample> m_resample;
    std::shared_ptr<LMFFImageColorspaceConverter> m_videoConverter;

    // The properties may be set from another thread than the one writing.
    template <class T> T locked(const T& field) const
    {
        std::lock_guard guard(m_propertyLock);
        return field;
    }
    template <class T> void setLocked(T& field, const T& value)
    {
        std::lock_guard guard(m_propertyLock);
        field = value;
    }

    mutable std::mutex m_propertyLock;
    QString m_path;
    LMFFMovieFileOutputFormat m_movieFormat;
    LMFFAudioFormat m_audioInputFormat;

    AVFormatContext* m_formatContext = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVStream* m_subtitleStream = nullptr;
    lmff::CodecContextPtr m_videoCodec;
    lmff::CodecContextPtr m_audioCodec;
    lmff::CodecContextPtr m_subtitleCodec;
    bool m_fileOpen = false;
    bool m_headerWritten = false;
    bool m_audioDraining = false;
    bool m_videoDraining = false;

    int64_t m_videoPts = 0;
    int64_t m_audioPts = 0;
    bool m_copyVideoStream = false;
    bool m_copyAudioStream = false;
    bool m_videoWriteStarted = false;

    int m_writeError = 0;
    QString m_writeErrorReason;
    std::vector<uint8_t> m_audioFrameBuffer;
    lmff::PacketPtr m_packet = lmff::makePacket();
};

// Joins edited videos into one file: every kept piece of every record is decoded, drawn with
// its edits and encoded again by the engine's writer, video and sound interleaved by time.
// The file is written under a temporary name and moved to the target when the run ends well.
//
// Configure and start on the main thread; a run works on its own thread and ends on the main
// thread (finished, then converterDidFinished). statusType, progress and cancel may be used
// from any thread.
#pragma once

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Image/LMPictureFit.h"

#include "Core/Object.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class LMFFMovieFileOutput;
class TQVideoConverter;
class TQConverterFramePool;

class TQVideoConverterDelegate {
public:
    virtual ~TQVideoConverterDelegate();
    virtual void converterDidFinished(TQVideoConverter* converter) = 0;
};

class TQVideoConverter : public pf::Object {
    PF_OBJECT_NO_KEYS(TQVideoConverter, pf::Object)

public:
    static constexpr int64_t kStatusReady = 1;
    static constexpr int64_t kStatusRunning = 4;
    static constexpr int64_t kStatusCanceled = 8;
    static constexpr int64_t kStatusFinished = 16;
    // Frames drawn ahead of the encoder.
    static constexpr int kPoolSize = 10;
    // Sample frames per audio chunk.
    static constexpr int kChunkFrames = 1024;

    TQVideoConverter();
    ~TQVideoConverter() override;

    std::weak_ptr<TQVideoConverterDelegate> delegate() const;
    void setDelegate(std::weak_ptr<TQVideoConverterDelegate> delegate);
    TQMovie::MovieList movies() const;
    void setMovies(TQMovie::MovieList movies);
    QString path() const;
    void setPath(QString path);
    LMFFMovieFileOutputFormat movieOutputFormat() const;
    void setMovieOutputFormat(const LMFFMovieFileOutputFormat& format);

    int64_t statusType() const { return m_status.load(); }
    fftime duration() const { return m_duration.load(); }
    int64_t convert_frames() const { return m_convertFrames.load(); }
    bool hasAudio() const { return m_hasAudio.load(); }
    bool hasVideo() const { return m_hasVideo.load(); }
    bool copyImage() const { return m_copyImage.load(); }

    // Duration, streams and the direct-frame switch from the pieces and the target.
    void updateConverterContent();
    // Returns at once; the run goes on its own thread.
    void startConvert();
    // Any thread; a finished run stays finished.
    void cancel();
    // 0 .. 0.99; the end shows only in isFinished.
    double progress() const;

    bool isReady() const { return (statusType() & kStatusReady) != 0; }
    bool isExecuting() const { return (statusType() & kStatusRunning) != 0; }
    bool isRunning() const { return statusType() == kStatusRunning; }
    bool isCanceled() const { return statusType() == kStatusCanceled; }
    bool isFinished() const { return statusType() == kStatusFinished; }
    // Set with isFinished when the run wrote no target; the reason says why.
    bool isFailed() const { return m_failed.load(); }
    QString failureReason() const;

    // Whether the piece's decoded frames may go to the encoder unedited; with a frame, also
    // whether its picture fills that frame.
    static bool isCanCopyImageForMovie(const std::shared_ptr<TQMovie>& movie);
    static bool isCanCopyImageForMovie(const std::shared_ptr<TQMovie>& movie, const LMOutputFrame& frame);

private:
    void startConvertHelper(uint64_t run);
    void startMovieOutput();
    void startConverting();
    void convertPiece(const std::shared_ptr<TQMovie>& piece);
    void stopMovieOutput();
    void fail(const QString& reason);
    // One chunk with the piece's fade; false when the movie delivered no samples.
    bool readMovie(const std::shared_ptr<LMFFMovieInterface>& movie, float* buffer, int64_t hasRead, int64_t total,
        int64_t fadeIn, int64_t fadeOut);
    bool writeOneFilledFrame(bool wait);

    mutable std::mutex m_lock;
    std::weak_ptr<TQVideoConverterDelegate> m_delegate;
    TQMovie::MovieList m_movies;
    TQMovie::MovieList m_pieces;
    QString m_path;
    QString m_tempPath;
    LMFFMovieFileOutputFormat m_format;
    QString m_failureReason;

    std::atomic<int64_t> m_status { kStatusReady };
    std::atomic<fftime> m_duration { 1 };
    std::atomic<int64_t> m_convertFrames { 0 };
    std::atomic<bool> m_hasAudio { false };
    std::atomic<bool> m_hasVideo { false };
    std::atomic<bool> m_copyImage { true };
    std::atomic<bool> m_failed { false };
    std::atomic<uint64_t> m_run { 0 };

    // Run state, used by the run's thread only (the pool is shared with the decode queues).
    std::unique_ptr<LMFFMovieFileOutput> m_output;
    std::shared_ptr<TQConverterFramePool> m_pool;
    int m_inFlight = 0;
    fftime m_videoCarry = 0;
    fftime m_audioCarry = 0;
    std::vector<float> m_chunk;
    std::thread m_thread;
};

// An audio-only file writer: one engine encoder/muxer opened for a single audio stream, the
// container following the path's extension ("m4r" is written as m4a).
//
// The writer is open from output() until close() or its end, which finishes the file too.
// One thread at a time.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LMFFMovieFileOutput;

class LMMusicFileOutput : public pf::Object {
    PF_OBJECT_NO_KEYS(LMMusicFileOutput, pf::Object)

public:
    LMMusicFileOutput(std::shared_ptr<LMFFMovieFileOutput> output, QString path);
    // Finishes the file.
    ~LMMusicFileOutput() override;

    // Makes the file's folder, replaces a file at the path, opens the encoder and writes the
    // container header. Nil when no container or encoder fits or the file cannot be made;
    // nothing is left at the path then.
    static std::shared_ptr<LMMusicFileOutput> output(const QString& path, const LMFFMovieFileOutputFormat& format);
    // The engine's default format at that many channels (their default layout) and rate.
    static std::shared_ptr<LMMusicFileOutput> output(const QString& path, int channels, int sampleRate);

    QString outputPath() const { return m_path; }

    // The samples writeAudioData takes: interleaved float stereo at 44100 Hz unless changed.
    // All zero once closed.
    LMFFAudioFormat audioInputFormat() const;
    void setAudioInputFormat(const LMFFAudioFormat& format);
    // Interleaved frames in the input format, resampled and encoded. Nothing once closed.
    void writeAudioData(const QByteArray& data);
    // True after a write failed (a full disk, a refused packet): the file will be incomplete.
    bool hasWriteError() const;

    // Flushes the encoder, writes the trailer and closes the file. Answers false when any
    // write failed on the way, so the file is not whole. A second close only answers again.
    bool close();

    std::shared_ptr<LMFFMovieFileOutput> movieOutput() const { return m_movieOutput; }
    void setMovieOutput(std::shared_ptr<LMFFMovieFileOutput> output) { m_movieOutput = std::move(output); }
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

private:
    std::shared_ptr<LMFFMovieFileOutput> m_movieOutput;
    QString m_path;
    bool m_closedWell = true;
};

// A packet muxer: output streams are made as copies of source streams, then packets are fed
// one by one. Their times are moved into the output streams' time bases and each stream's
// decode times kept strictly increasing.
//
// Order: copyOutputStream (all streams), startOutput, writeRawPacket..., stopOutput. After
// stopOutput the object is spent. One thread at a time.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVPacket;
struct AVStream;
class LMFFImage;

// One output stream of an LMFFMovieStreamOutput.
class LMFFMovieStream : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMovieStream, pf::Object)

public:
    LMFFMovieStream();
    ~LMFFMovieStream() override;

    // The output stream (owned by the output's context).
    AVStream* stream() const { return m_stream; }
    void setStream(AVStream* stream) { m_stream = stream; }
    // The last decode time written, in the stream's time base.
    int64_t write_pts() const { return m_writePts; }
    void setWrite_pts(int64_t pts) { m_writePts = pts; }
    bool isVideo() const { return m_isVideo; }
    void setIsVideo(bool video) { m_isVideo = video; }

private:
    AVStream* m_stream = nullptr;
    int64_t m_writePts = 0;
    bool m_isVideo = false;
};

class LMFFMovieStreamOutput : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMovieStreamOutput, pf::Object)

public:
    LMFFMovieStreamOutput();
    // Releases what stopOutput() did not (no trailer then).
    ~LMFFMovieStreamOutput() override;

    // Nothing is created yet.
    static std::shared_ptr<LMFFMovieStreamOutput> outputWithPath(const QString& path);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    bool video_write_started() const { return m_videoWriteStarted; }
    AVFormatContext* formatContext() const { return m_formatContext; }

    bool isMovieOpen() const { return m_formatContext != nullptr; }
    // Makes the output context if there is none; answers whether there is one.
    bool createMovieOutput();
    // A new output stream copying the source stream; nil when the container cannot be made,
    // there is no source or FFmpeg cannot make the stream, and once output has started.
    std::shared_ptr<LMFFMovieStream> copyOutputStream(const AVStream* source);

    // Opens the file and writes the header; NO when the container needs no file or either step fails.
    bool startOutput();
    // Writes a copy of the image's packet (the image keeps its own) to the stream. Nothing
    // happens without a packet, a stream of this output, or before startOutput.
    void writeRawPacket(const std::shared_ptr<LMFFImage>& image, const std::shared_ptr<LMFFMovieStream>& stream);
    // Hands the packet (its times in the stream's time base) to the interleaving writer.
    void writePacket(AVPacket* packet, AVStream* stream);
    // Flushes, writes the trailer and closes the file; releases the context.
    void stopOutput();

private:
    bool ownsStream(const AVStream* stream) const;

    QString m_path;
    AVFormatContext* m_formatContext = nullptr;
    bool m_fileOpen = false;
    bool m_headerWritten = false;
    bool m_videoWriteStarted = false;
    AVPacket* m_packet = nullptr;
};

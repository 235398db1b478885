// A media source that feeds FFmpeg from the object itself: its byte I/O calls read() and the
// seek operations below, and a subclass serves the bytes (and names the input with path()).
//
// The callbacks run on whatever thread FFmpeg reads the source on (a movie's decode queue);
// a subclass's read() must be safe there. A source that answers 0 from read() ends the stream.
#pragma once

#include "Korrafin/Media/LMMediaSource.h"

#include <cstdint>

struct AVIOContext;

// The byte I/O, a base placed before the media-source base so that it is released after the
// demuxer that reads through it.
class LMCustomSourceIO {
protected:
    LMCustomSourceIO() = default;
    ~LMCustomSourceIO();
    LMCustomSourceIO(const LMCustomSourceIO&) = delete;
    LMCustomSourceIO& operator=(const LMCustomSourceIO&) = delete;

    AVIOContext* m_ioContext = nullptr;
};

class LMCustomSource : private LMCustomSourceIO, public LMMediaSource {
    PF_OBJECT_NO_KEYS(LMCustomSource, LMMediaSource)

public:
    // One second of 44100 Hz stereo float audio.
    static constexpr int kDefaultBufferSize = 352800;

    LMCustomSource();
    ~LMCustomSource() override;

    // Made on the first call; nil when it cannot be made.
    AVIOContext* avio_context() override;
    AVIOContext* io_context() const { return m_ioContext; }
    void setIo_context(AVIOContext* context) { m_ioContext = context; }
    int64_t read_offset() const { return m_readOffset; }
    void setRead_offset(int64_t offset) { m_readOffset = offset; }

    // What a subclass serves: the stream's length, the I/O buffer's size, and up to `size`
    // bytes at read_offset() (answering how many it delivered).
    int64_t filesize() const override { return 0; }
    virtual int buffer_size() const { return kDefaultBufferSize; }
    virtual int read(char* buffer, int size);

    // Every source object is its own key: its bytes are not a file's.
    QString sourceKey() const override;

    // FFmpeg's read and seek callbacks.
    int readBytes(uint8_t* buffer, int size);
    int64_t seekBytes(int64_t offset, int whence);

private:
    int64_t m_readOffset = 0;
};

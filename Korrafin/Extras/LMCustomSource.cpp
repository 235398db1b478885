/*
 * Connects FFmpeg's byte I/O to a source object. The C callbacks get the object back from the
 * opaque pointer and forward to readBytes() and seekBytes(), which share m_readOffset: a seek sets
 * it, and a read delivers from there and moves it on.
 */
#include "Korrafin/Extras/LMCustomSource.h"

#include "Korrafin/Base/FFmpeg.h"

namespace {

int readCallback(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<LMCustomSource*>(opaque)->readBytes(buffer, size);
}

int64_t seekCallback(void* opaque, int64_t offset, int whence)
{
    return static_cast<LMCustomSource*>(opaque)->seekBytes(offset, whence);
}

} // namespace

LMCustomSourceIO::~LMCustomSourceIO()
{
    if (m_ioContext) {
        // FFmpeg may have swapped the buffer it was given: free the current one.
        av_freep(&m_ioContext->buffer);
        avio_context_free(&m_ioContext);
    }
}

LMCustomSource::LMCustomSource() = default;
LMCustomSource::~LMCustomSource() = default;

AVIOContext* LMCustomSource::avio_context()
{
    if (m_ioContext)
        return m_ioContext;
    // Asked here and not in the constructor, where a subclass's override would not be reached yet.
    // Later changes of the size have no effect on a context already made.
    const int size = buffer_size();
    if (size <= 0)
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(av_malloc(size_t(size)));
    if (!buffer)
        return nullptr;
    AVIOContext* context = avio_alloc_context(buffer, size, 0, this, readCallback, nullptr, seekCallback);
    if (!context) {
        // Without a context nothing else owns the buffer.
        av_free(buffer);
        return nullptr;
    }
    context->max_packet_size = size;
    m_ioContext = context;
    return m_ioContext;
}

int LMCustomSource::read(char*, int)
{
    return 0;
}

QString LMCustomSource::sourceKey() const
{
    // The address tells apart objects that are alive at the same time.
    return QStringLiteral("custom-source:0x%1").arg(quintptr(this), 0, 16);
}

int LMCustomSource::readBytes(uint8_t* buffer, int size)
{
    const int n = read(reinterpret_cast<char*>(buffer), size);
    // FFmpeg takes the end of the stream as an error code, not as an empty read.
    if (n <= 0)
        return AVERROR_EOF;
    // Moved by the bytes delivered, not those requested: 1000 of 4096 bytes at offset 0 leave it
    // at 1000.
    m_readOffset += n;
    return n;
}

int64_t LMCustomSource::seekBytes(int64_t offset, int whence)
{
    switch (whence) {
    case SEEK_SET:
        m_readOffset = offset;
        return m_readOffset;
    case SEEK_CUR:
        m_readOffset += offset;
        return m_readOffset;
    case SEEK_END:
        // Offsets from the end are normally negative: -100 in a stream of 1000 bytes gives 900.
        m_readOffset = filesize() + offset;
        return m_readOffset;
    case AVSEEK_SIZE:
        // A question about the length, not a move: the read offset stays.
        return filesize();
    default:
        return AVERROR(ENOSYS);
    }
}

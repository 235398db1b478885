#include "Korrafin/DVD/LMDVDSource.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDMedia.h"
#include "Korrafin/DVD/LMDVDTitle.h"
#include "Korrafin/DVD/LMDVDTitleSet.h"
#include "Korrafin/Media/LMFFMedia.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <dvdread/dvd_reader.h>
}

namespace {

constexpr int kSectorSize = 2048;
constexpr int kIOBufferSize = 1048576;
constexpr fftime kShortestRun = 100000;

int readCallback(void* opaque, uint8_t* destination, int size)
{
    return static_cast<LMDVDSource*>(opaque)->readBytes(destination, size);
}

int64_t seekCallback(void* opaque, int64_t offset, int whence)
{
    return static_cast<LMDVDSource*>(opaque)->seekBytes(offset, whence);
}

} // namespace

LMDVDSourceIO::~LMDVDSourceIO()
{
    if (m_ioContext) {
        av_freep(&m_ioContext->buffer);
        avio_context_free(&m_ioContext);
    }
    if (m_reader)
        DVDCloseFile(m_reader);
}

LMDVDSource::LMDVDSource(std::shared_ptr<LMDVD> dvd, std::shared_ptr<LMDVDTitleSet> titleSet,
                         std::shared_ptr<LMDVDTitle> title, std::shared_ptr<LMDVDMedia> media)
    : LMMediaSource(dvd ? dvd->path() : QString()), m_dvd(std::move(dvd)), m_titleSet(std::move(titleSet)),
      m_title(std::move(title)), m_media(std::move(media))
{
}

LMDVDSource::~LMDVDSource() = default;

std::shared_ptr<LMMediaSource> LMDVDSource::copy() const
{
    // The copy opens its own reader and byte I/O.
    return std::make_shared<LMDVDSource>(m_dvd, m_titleSet, m_title, m_media);
}

bool LMDVDSource::openReader()
{
    if (m_reader)
        return true;
    if (!m_dvd || !m_dvd->dvd() || !m_titleSet)
        return false;
    m_reader = DVDOpenFile(m_dvd->dvd(), m_titleSet->title_set(), DVD_READ_TITLE_VOBS);
    if (!m_reader) {
        qCWarning(lcLMMedia) << "DVD" << m_dvd->path() << ": cannot open the VOB files of title set"
                             << m_titleSet->title_set();
        return false;
    }
    m_readerDisc = m_dvd;
    const ssize_t size = DVDFileSize(m_reader);
    m_blocks = size > 0 ? uint32_t(size) : 0;
    return true;
}

AVIOContext* LMDVDSource::avio_context()
{
    if (m_ioContext)
        return m_ioContext;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    if (!buffer)
        return nullptr;
    // Without a reader the context still stands, so that the demuxer fails on the first
    // read instead of opening the path itself.
    openReader();
    m_ioContext = avio_alloc_context(buffer, kIOBufferSize, 0, this, readCallback, nullptr, seekCallback);
    if (!m_ioContext) {
        av_free(buffer);
        return nullptr;
    }
    m_ioContext->max_packet_size = kIOBufferSize;
    return m_ioContext;
}

int64_t LMDVDSource::sector_count() const
{
    if (m_media)
        return m_media->sector_count();
    return m_title ? m_title->sector_count() : 0;
}

int64_t LMDVDSource::filesize() const
{
    return sector_count() * kSectorSize;
}

int32_t LMDVDSource::source_id() const
{
    if (m_title)
        return m_title->title_id();
    return m_media ? m_media->vob_id() : 0;
}

QString LMDVDSource::name() const
{
    return QStringLiteral("%1_%2_%3")
        .arg(m_dvd ? m_dvd->volume() : QString())
        .arg(m_titleSet ? m_titleSet->title_set() : 0)
        .arg(source_id());
}

QString LMDVDSource::sourceKey() const
{
    return QStringLiteral("dvd-source:0x%1:0x%2")
        .arg(quintptr(m_dvd.get()), 0, 16)
        .arg(quintptr(this), 0, 16);
}

QString LMDVDSource::path() const
{
    return m_dvd ? m_dvd->path() : LMMediaSource::path();
}

std::optional<std::array<uint32_t, 16>> LMDVDSource::palette() const
{
    if (m_title)
        return m_title->paletteEntries();
    if (m_titleSet && !m_titleSet->titles().empty())
        return m_titleSet->titles().front()->paletteEntries();
    return std::nullopt;
}

std::optional<QStringList> LMDVDSource::audioNames() const
{
    if (!m_titleSet)
        return std::nullopt;
    return m_titleSet->audioLanguages();
}

std::optional<QStringList> LMDVDSource::subtitleNames() const
{
    if (!m_titleSet)
        return std::nullopt;
    return m_titleSet->subtitleLanguages();
}

std::vector<std::shared_ptr<LMDVDSource>> LMDVDSource::dvdMediaSources() const
{
    std::vector<std::shared_ptr<LMDVDSource>> sources;
    if (!m_title)
        return sources;
    for (const auto& run : m_title->medias())
        sources.push_back(std::make_shared<LMDVDSource>(m_dvd, m_titleSet, m_title, run));
    return sources;
}

std::vector<std::shared_ptr<LMFFMedia>> LMDVDSource::createMediasWithStreams(const LMIndexSet& streams)
{
    std::vector<std::shared_ptr<LMDVDSource>> sources;
    if (m_media)
        sources.push_back(std::static_pointer_cast<LMDVDSource>(shared_from_this()));
    else
        sources = dvdMediaSources();
    std::vector<std::shared_ptr<LMFFMedia>> medias;
    fftime total = 0;
    for (const auto& source : sources) {
        auto media = LMFFMedia::mediaWithSource(source);
        media->setSelectStreams(streams);
        if (!media->open())
            continue;
        const fftime duration = media->duration();
        if (!(media->hasVideo() || media->hasAudio()) || duration <= kShortestRun)
            continue;
        media->setMovie_position(total);
        medias.push_back(media);
        if (duration > 0)
            total += duration;
    }
    return medias;
}

void LMDVDSource::reportShortRead(int64_t sector, int64_t missing)
{
    // Once per run of failures: the demuxer retries the same read.
    if (m_errorCount == 0)
        qCWarning(lcLMMedia).noquote()
            << QStringLiteral("DVD %1: title set %2: reading stops at sector %3, %4 sectors short")
                   .arg(m_dvd ? m_dvd->path() : QString())
                   .arg(m_titleSet ? m_titleSet->title_set() : 0)
                   .arg(sector)
                   .arg(missing);
    countFailedRead();
}

void LMDVDSource::countFailedRead()
{
    m_errorCount = m_errorCount == INT32_MAX ? 1 : m_errorCount + 1;
}

int LMDVDSource::readBlock(int64_t first, int count, uint8_t* buffer)
{
    const int64_t total = sector_count();
    if (!buffer || first < 0 || first >= total || count < 1)
        return 0;
    const int64_t wanted = std::min<int64_t>(count, total - first);
    if (!m_reader) {
        countFailedRead();
        return 0;
    }
    std::vector<std::shared_ptr<LMDVDMedia>> runs;
    if (m_media)
        runs.push_back(m_media);
    else if (m_title)
        runs = m_title->medias();
    int64_t done = 0;
    int64_t position = first;
    for (const auto& run : runs) {
        if (done >= wanted)
            break;
        if (position >= int64_t(run->sector_count())) {
            position -= run->sector_count();
            continue;
        }
        const int64_t take = std::min<int64_t>(wanted - done, int64_t(run->sector_count()) - position);
        const ssize_t got = DVDReadBlocks(m_reader, int(run->start_sector() + position), size_t(take),
                                          buffer + done * kSectorSize);
        const int64_t delivered = got > 0 ? int64_t(got) : 0;
        done += delivered;
        if (delivered < take) {
            // A short read inside the runs: the files end before the title does.
            reportShortRead(int64_t(run->start_sector()) + position + delivered, take - delivered);
            return int(done);
        }
        position = 0;
    }
    if (done < wanted) {
        countFailedRead();
        return int(done);
    }
    m_errorCount = 0;
    return int(done);
}

int LMDVDSource::readBytes(uint8_t* destination, int size)
{
    if (!m_reader) {
        countFailedRead();
        return AVERROR(EIO);
    }
    const int64_t n = std::min<int64_t>(size, filesize() - m_readOffset);
    if (n <= 0)
        return AVERROR_EOF;
    const int64_t sector = m_readOffset / kSectorSize;
    const int64_t within = m_readOffset % kSectorSize;
    int64_t bytes = 0;
    if (n < kSectorSize || within != 0) {
        uint8_t block[kSectorSize];
        if (readBlock(sector, 1, block) == 1) {
            bytes = std::min<int64_t>(n, kSectorSize - within);
            std::memcpy(destination, block + within, size_t(bytes));
        }
    } else {
        bytes = int64_t(readBlock(sector, int(n / kSectorSize), destination)) * kSectorSize;
    }
    if (bytes == 0)
        return AVERROR(EIO);
    m_readOffset += bytes;
    return int(bytes);
}

int64_t LMDVDSource::seekBytes(int64_t offset, int whence)
{
    m_errorCount = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        m_readOffset = offset;
        break;
    case SEEK_CUR:
        m_readOffset += offset;
        break;
    case SEEK_END:
        m_readOffset = filesize() + offset;
        break;
    case AVSEEK_SIZE:
        return filesize();
    default:
        return AVERROR(ENOSYS);
    }
    return m_readOffset;
}

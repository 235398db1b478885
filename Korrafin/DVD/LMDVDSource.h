// A DVD title (or one sector run of it) as a media source: FFmpeg's demuxer reads its
// sectors through a custom byte reader over libdvdread.
//
// A read that delivers fewer sectors than the title's runs promise (a truncated VOB file or
// disc image) is an error for the demuxer, never a silent end of the title.
#pragma once

#include "Korrafin/Media/LMMediaSource.h"

#include <cstdint>
#include <memory>

struct AVIOContext;
struct dvd_file_s;
class LMDVD;
class LMDVDMedia;
class LMDVDTitle;
class LMDVDTitleSet;

// The source's reader and byte I/O. A base placed before the media-source base so that it
// is released after the demuxer that reads through it.
class LMDVDSourceIO {
protected:
    LMDVDSourceIO() = default;
    ~LMDVDSourceIO();
    LMDVDSourceIO(const LMDVDSourceIO&) = delete;
    LMDVDSourceIO& operator=(const LMDVDSourceIO&) = delete;

    dvd_file_s* m_reader = nullptr;
    AVIOContext* m_ioContext = nullptr;
    // The disc the reader was opened on, released only after the reader is closed: the
    // source's own reference goes first, and it may be the disc's last one.
    std::shared_ptr<LMDVD> m_readerDisc;
};

class LMDVDSource : private LMDVDSourceIO, public LMMediaSource {
    PF_OBJECT_NO_KEYS(LMDVDSource, LMMediaSource)

public:
    LMDVDSource(std::shared_ptr<LMDVD> dvd, std::shared_ptr<LMDVDTitleSet> titleSet, std::shared_ptr<LMDVDTitle> title,
                std::shared_ptr<LMDVDMedia> media);
    ~LMDVDSource() override;

    std::shared_ptr<LMDVD> dvd() const { return m_dvd; }
    std::shared_ptr<LMDVDTitleSet> title_set() const { return m_titleSet; }
    std::shared_ptr<LMDVDTitle> title() const { return m_title; }
    std::shared_ptr<LMDVDMedia> media() const { return m_media; }
    int64_t read_offset() const { return m_readOffset; }
    uint32_t blocks() const { return m_blocks; }

    bool isDVD() const override { return true; }
    AVIOContext* avio_context() override;
    int64_t sector_count() const;
    int64_t filesize() const override;
    int32_t source_id() const;
    // "<volume>_<title set>_<source id>".
    QString name() const override;
    // Every source object is its own key.
    QString sourceKey() const override;
    QString path() const override;
    std::optional<std::array<uint32_t, 16>> palette() const override;
    std::optional<QStringList> audioNames() const override;
    std::optional<QStringList> subtitleNames() const override;

    // One copy per run of the title, each reading only that run.
    std::vector<std::shared_ptr<LMDVDSource>> dvdMediaSources() const;
    // The medias of the source's runs laid end to end; runs shorter than 0.1 s or without
    // streams are left out.
    std::vector<std::shared_ptr<LMFFMedia>> createMediasWithStreams(const LMIndexSet& streams) override;
    std::shared_ptr<LMMediaSource> copy() const override;

    // Sectors [first, first + count) of the source into the buffer; answers the sectors
    // read. Fewer than asked (within the source) counts as a failed read.
    int readBlock(int64_t first, int count, uint8_t* buffer);
    bool has_read_error() const { return m_errorCount > 0; }
    void clear_read_error() { m_errorCount = 0; }

    // The byte reader's two operations (FFmpeg's read and seek callbacks).
    int readBytes(uint8_t* destination, int size);
    int64_t seekBytes(int64_t offset, int whence);

private:
    bool openReader();
    void countFailedRead();
    // Logs a read that ended before the runs did (the first of a run of failures) and counts it.
    void reportShortRead(int64_t sector, int64_t missing);

    std::shared_ptr<LMDVD> m_dvd;
    std::shared_ptr<LMDVDTitleSet> m_titleSet;
    std::shared_ptr<LMDVDTitle> m_title;
    std::shared_ptr<LMDVDMedia> m_media;
    int64_t m_readOffset = 0;
    uint32_t m_blocks = 0;
    int32_t m_errorCount = 0;
};

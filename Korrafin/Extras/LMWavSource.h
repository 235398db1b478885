// A custom source presenting a WAV stream of 32-bit float stereo audio at 44100 Hz, three
// hours long: the 56-byte header is built here, the sample data comes from readData(), which
// a subclass overrides (silence here).
#pragma once

#include "Korrafin/Extras/LMCustomSource.h"

#include <QByteArray>

class LMWavSource : public LMCustomSource {
    PF_OBJECT_NO_KEYS(LMWavSource, LMCustomSource)

public:
    static constexpr int64_t kHeaderSize = 56;
    // 10800 s of 352800 bytes.
    static constexpr int64_t kDataSize = 3810240000;

    LMWavSource();
    ~LMWavSource() override;

    QString path() const override;
    int64_t headerSize() const { return kHeaderSize; }
    virtual int64_t datasize() const { return kDataSize; }
    int64_t filesize() const override { return datasize() + headerSize(); }
    // A new source of the same kind; subclasses that serve samples make their own.
    std::shared_ptr<LMMediaSource> copy() const override;

    // The header followed by data, from read_offset().
    int read(char* buffer, int size) override;
    // Data at read_offset(), the size held within the stream.
    int readData(char* buffer, int size);
    // The sample-data hook: `offset` is the stream position where the current read began
    // (header included); a read that began inside the header wants data from the start of
    // the data part. Fills the buffer and answers the bytes delivered.
    virtual int readData(char* buffer, int64_t offset, int size);

    // The 56 header bytes.
    QByteArray header() const;
};

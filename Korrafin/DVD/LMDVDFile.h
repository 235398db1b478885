// One file of a DVD-Video structure, addressed by read domain (0 information file, 1 its
// backup, 2 menu VOBs, 3 title VOBs), title set (0 the video manager) and part.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <cstdint>
#include <memory>

struct dvd_file_s;
class LMDVD;

class LMDVDFile : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVDFile, pf::Object)

public:
    LMDVDFile(std::shared_ptr<LMDVD> dvd, int domain, int titleNum, int filePart, int64_t fileSize, int64_t offset);
    ~LMDVDFile() override;

    std::shared_ptr<LMDVD> dvd() const { return m_dvd; }
    int dvd_read_domain() const { return m_domain; }
    int title_num() const { return m_titleNum; }
    int file_part() const { return m_filePart; }
    int64_t offset() const { return m_offset; }

    bool open();
    void close();
    bool isOpen() const { return m_file != nullptr; }
    int64_t filesize() const { return m_fileSize; }
    // Bytes at `offset` of this part; negative when the read fails.
    int64_t read(uint8_t* buffer, int64_t offset, int64_t size);
    QString filename() const;
    QString description() const;

private:
    std::shared_ptr<LMDVD> m_dvd;
    int m_domain = 0;
    int m_titleNum = 0;
    int m_filePart = 0;
    dvd_file_s* m_file = nullptr;
    int64_t m_fileSize = 0;
    int64_t m_offset = 0;
};

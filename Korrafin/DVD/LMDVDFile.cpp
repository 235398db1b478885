#include "Korrafin/DVD/LMDVDFile.h"

#include "Korrafin/DVD/LMDVD.h"

extern "C" {
#include <dvdread/dvd_reader.h>
}

LMDVDFile::LMDVDFile(std::shared_ptr<LMDVD> dvd, int domain, int titleNum, int filePart, int64_t fileSize,
                     int64_t offset)
    : m_dvd(std::move(dvd)), m_domain(domain), m_titleNum(titleNum), m_filePart(filePart), m_fileSize(fileSize),
      m_offset(offset)
{
}

LMDVDFile::~LMDVDFile()
{
    close();
}

bool LMDVDFile::open()
{
    if (m_file)
        return true;
    if (!m_dvd || !m_dvd->dvd())
        return false;
    m_file = DVDOpenFile(m_dvd->dvd(), m_titleNum, dvd_read_domain_t(m_domain));
    return m_file != nullptr;
}

void LMDVDFile::close()
{
    if (m_file)
        DVDCloseFile(m_file);
    m_file = nullptr;
}

int64_t LMDVDFile::read(uint8_t* buffer, int64_t offset, int64_t size)
{
    if (!buffer || size < 0 || offset < 0 || !open())
        return -1;
    if (m_domain == DVD_READ_MENU_VOBS || m_domain == DVD_READ_TITLE_VOBS) {
        const ssize_t blocks = DVDReadBlocks(m_file, int((offset + m_offset) / 2048), size_t(size / 2048), buffer);
        return blocks < 0 ? -1 : int64_t(blocks) * 2048;
    }
    if (DVDFileSeek(m_file, int32_t(offset + m_offset)) < 0)
        return -1;
    return DVDReadBytes(m_file, buffer, size_t(size));
}

QString LMDVDFile::filename() const
{
    QString name;
    if (m_titleNum == 0) {
        switch (m_domain) {
        case 0: name = QStringLiteral("VIDEO_TS.IFO"); break;
        case 1: name = QStringLiteral("VIDEO_TS.BUP"); break;
        case 2: name = QStringLiteral("VIDEO_TS.VOB"); break;
        default: break;
        }
    } else {
        const QString set = QStringLiteral("%1").arg(m_titleNum, 2, 10, QLatin1Char('0'));
        switch (m_domain) {
        case 0: name = QStringLiteral("VTS_%1_%2.IFO").arg(set).arg(m_filePart); break;
        case 1: name = QStringLiteral("VTS_%1_%2.BUP").arg(set).arg(m_filePart); break;
        case 2: name = QStringLiteral("VTS_%1_%2.VOB").arg(set).arg(m_filePart); break;
        case 3: name = QStringLiteral("VTS_%1_%2.VOB").arg(set).arg(m_filePart + 1); break;
        default: break;
        }
    }
    return name.isEmpty() ? name : QStringLiteral("VIDEO_TS/") + name;
}

QString LMDVDFile::description() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QStringLiteral("0x%1").arg(quintptr(this), 0, 16), filename())
        .arg(m_fileSize)
        .arg(m_offset);
}

// An opened DVD-Video structure (a disc image, a VIDEO_TS folder or a folder holding one)
// read through libdvdread into title sets, titles and sector runs. Each title becomes a
// media source.
//
// Complete when open() returns; sources keep it (and its reader handle) alive.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct dvd_reader_s;
class LMDVDFile;
class LMDVDSource;
class LMDVDTitleSet;

class LMDVD : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVD, pf::Object)

public:
    LMDVD(dvd_reader_s* reader, const QString& path);
    ~LMDVD() override;

    // Nil when libdvdread cannot open the path (the reason in `reason` when asked).
    // Unreadable or damaged parts are left out or marked; problems() tells which.
    static std::shared_ptr<LMDVD> open(const QString& path, QString* reason = nullptr);

    dvd_reader_s* dvd() const { return m_dvd; }
    dvd_reader_s* dvd_reader() const { return m_dvd; }
    QString path() const { return m_path; }
    QString volume() const { return m_volume; }
    const std::vector<std::shared_ptr<LMDVDTitleSet>>& title_sets() const { return m_titleSets; }
    int32_t region() const { return m_region; }
    bool split_by_vob() const { return m_splitByVob; }
    void setSplit_by_vob(bool v) { m_splitByVob = v; }
    // What could not be read: missing information files, titles that reach past their
    // VOB files or past the bytes a cut disc image holds. Empty for a sound structure.
    QStringList problems() const { return m_problems; }

    std::vector<std::shared_ptr<LMDVDSource>> titleSources();
    std::vector<std::shared_ptr<LMDVDSource>> titleVobSources();
    std::vector<std::shared_ptr<LMDVDSource>> titleSources_default();
    int dvdTitleSplitVobCount() const { return 200; }
    std::vector<std::shared_ptr<LMDVDFile>> dvdFiles();

    bool isEncryptedDVD() const;
    bool isNewEncryptedDVD() const;
    bool NewEncryptedDVDType() const { return false; }

    // The cache folder libdvdread's decryption helper is pointed at.
    static QString cacheFolderPath();

private:
    void readStructure();
    void readTitleSet(int number);

    dvd_reader_s* m_dvd = nullptr;
    QString m_path;
    QString m_volume;
    std::vector<std::shared_ptr<LMDVDTitleSet>> m_titleSets;
    int32_t m_region = 0;
    int m_titleSetCount = 0;
    bool m_splitByVob = false;
    QStringList m_problems;
};

// One video title set of a DVD: its format, languages, VOB runs and titles.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class LMDVDMedia;
class LMDVDTitle;

// A plain holder: no setter checks or updates another field, so whoever fills it must keep the
// runs, titles and sector count in step.
class LMDVDTitleSet : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVDTitleSet, pf::Object)

public:
    LMDVDTitleSet();
    ~LMDVDTitleSet() override;

    int32_t title_set() const { return m_titleSet; }
    void setTitle_set(int32_t v) { m_titleSet = v; }
    // "ntsc" / "pal"; null for other TV systems.
    QString dvdFormat() const { return m_dvdFormat; }
    void setDvdFormat(const QString& v) { m_dvdFormat = v; }
    // "4:3" / "16:9"; null otherwise.
    QString display_aspect_ratio() const { return m_displayAspectRatio; }
    void setDisplay_aspect_ratio(const QString& v) { m_displayAspectRatio = v; }
    QStringList audioLanguages() const { return m_audioLanguages; }
    void setAudioLanguages(const QStringList& v) { m_audioLanguages = v; }
    QStringList subtitleLanguages() const { return m_subtitleLanguages; }
    void setSubtitleLanguages(const QStringList& v) { m_subtitleLanguages = v; }
    // Handed out by reference: a later setMedias invalidates iterators into the list, while a
    // copied shared_ptr keeps its media alive.
    const std::vector<std::shared_ptr<LMDVDMedia>>& medias() const { return m_medias; }
    void setMedias(std::vector<std::shared_ptr<LMDVDMedia>> v) { m_medias = std::move(v); }
    const std::vector<std::shared_ptr<LMDVDTitle>>& titles() const { return m_titles; }
    void setTitles(std::vector<std::shared_ptr<LMDVDTitle>> v) { m_titles = std::move(v); }
    // Sectors the title VOB files really hold (0 when they cannot be opened).
    uint32_t vob_sector_count() const { return m_vobSectors; }
    // 0 is also the value before the first call, so it does not tell an unopened set from one that
    // failed to open.
    void setVob_sector_count(uint32_t v) { m_vobSectors = v; }

    // The position in medias(), counted from 0; null when outside the list. The result shares
    // ownership with the set.
    std::shared_ptr<LMDVDMedia> mediaForVob(int64_t index) const;
    QString description() const;

private:
    int32_t m_titleSet = 0;
    // This and the aspect ratio start as null strings, so an unfilled set reads like one with an
    // unknown format.
    QString m_dvdFormat;
    QString m_displayAspectRatio;
    QStringList m_audioLanguages;
    QStringList m_subtitleLanguages;
    std::vector<std::shared_ptr<LMDVDMedia>> m_medias;
    std::vector<std::shared_ptr<LMDVDTitle>> m_titles;
    uint32_t m_vobSectors = 0;
};

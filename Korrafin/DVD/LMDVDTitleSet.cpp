/*
 * Answers lookups and a log text from values that the setters stored beforehand.
 */
#include "Korrafin/DVD/LMDVDTitleSet.h"

#include "Korrafin/DVD/LMDVDMedia.h"
#include "Korrafin/DVD/LMDVDTitle.h"

LMDVDTitleSet::LMDVDTitleSet() = default;
LMDVDTitleSet::~LMDVDTitleSet() = default;

std::shared_ptr<LMDVDMedia> LMDVDTitleSet::mediaForVob(int64_t index) const
{
    // Tested while still signed, since a negative index cast to size_t would become huge.
    if (index < 0 || index >= int64_t(m_medias.size()))
        return nullptr;
    return m_medias[size_t(index)];
}

QString LMDVDTitleSet::description() const
{
    // The four-string arg() fills all markers at once, so a percent sign in a value is not
    // expanded.
    return QStringLiteral("format:%1 aspect_ratio:%2 audios:%3 subtitle:%4")
        .arg(m_dvdFormat, m_displayAspectRatio, m_audioLanguages.join(QStringLiteral(", ")),
             m_subtitleLanguages.join(QStringLiteral(", ")));
}

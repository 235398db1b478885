// The range of a source that one list entry shows, in engine time.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include <atomic>
#include <memory>
#include <mutex>

class MediaData;
class SectionDataResource;

class MediaSectionItem : public CodingBase {
    PF_OBJECT(MediaSectionItem, CodingBase)

public:
    MediaSectionItem();
    ~MediaSectionItem() override;

    // The list entry of this range with a fresh movie of the whole source; nil when the
    // source gives no movie, no video, or less than 1 s.
    std::shared_ptr<MediaData> createMediaData();

    std::shared_ptr<SectionDataResource> superResource() const;
    void setSuperResource(const std::shared_ptr<SectionDataResource>& resource);
    fftime startTimeInMedia() const { return m_start.load(); }
    void setStartTimeInMedia(fftime time) { m_start = time; }
    fftime endTimeInMedia() const { return m_end.load(); }
    void setEndTimeInMedia(fftime time) { m_end = time; }
    // Not archived: the entry restores it when it is unarchived.
    std::shared_ptr<MediaData> associatedMedia() const;
    void setAssociatedMedia(const std::shared_ptr<MediaData>& media);

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    std::weak_ptr<SectionDataResource> m_superResource;
    std::weak_ptr<MediaData> m_associatedMedia;
    std::atomic<fftime> m_start { 0 };
    std::atomic<fftime> m_end { 0 };
};

// One photo slideshow that the disc plays as a title: its timeline of photo segments and its
// background-audio items in play order. It is the one way picture files (photos and the pages
// of PDF documents) come into a slideshow, and what a project saves and opens of a photo set.
//
// A section made here draws a random library style and transition for every new segment; so
// does one read back from a project. The two properties are guarded by the section's lock; the
// timeline itself is used from one thread at a time.
#pragma once

#include "AppExtention/Convert/ProjectSource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AudioEdit/MediaItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class KZSectionRenderItem : public pf::Object, public ProjectSource {
    PF_OBJECT_NO_KEYS(KZSectionRenderItem, pf::Object)

public:
    using AudioItems = MediaItem::ItemList;

    // An empty timeline (one new segment per import) drawing its styles and transitions at
    // random from the library pools; no audio list.
    KZSectionRenderItem();
    ~KZSectionRenderItem() override;

    // A section whose timeline holds the pictures imported from the paths, in order (each PDF
    // as its pages); nil when none imports. Once `stopped` answers YES (it is asked before each
    // picture) the pictures left are not imported.
    using StopRequest = std::function<bool()>;
    static std::shared_ptr<KZSectionRenderItem> itemOf(const QStringList& paths, const StopRequest& stopped = {});
    // The pictures of the paths appended to the first segment; nothing joins a timeline
    // without segments.
    void add(const QStringList& paths);

    // The timeline's length in seconds.
    virtual float duration() const;
    // The background music under the whole slideshow; empty without audio items.
    TQMovie::MovieList tqMovies() const;

    // Each audio item's copy is put into, or found in, "<folder>/slideshow-audio". Answers
    // false, naming the files, when a copy could not be made.
    bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const override;
    void loadSourceAtPath(const QString& folder, QStringList* problems = nullptr) override;

    std::shared_ptr<KZTimelineItem> oTimeline() const;
    void setOTimeline(std::shared_ptr<KZTimelineItem> timeline);
    // None until the slideshow editor sets a list.
    std::optional<AudioItems> aryAudios() const;
    void setAryAudios(std::optional<AudioItems> audios);

    // "TimelineItem" and "Audios".
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Refuses an archive without a timeline, or whose audio list holds anything but audio items.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    static const QString kNSCodingTimeline;
    static const QString kNSCodingAudios;
    // The project's folder of audio copies.
    static const QString kAudioFolderName;

    // The import: pictures in input order, each PDF expanded into its pages at 72 dpi, added to
    // the temporary image pool. Unreadable, locked or oversized documents and pages, and files
    // that are no pictures, are logged and skipped.
    static KZTimelineItem::ResourceItems p_resourceItemsOf(const QStringList& paths, const StopRequest& stopped = {});

private:
    // The random style and transition draws every new segment gets.
    static void installProviders(KZTimelineItem& timeline);

    mutable std::mutex m_lock;
    std::shared_ptr<KZTimelineItem> m_oTimeline;
    std::optional<AudioItems> m_aryAudios;
};

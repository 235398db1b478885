// A disc title as the authoring library sees it: its chapters in play order. The encoder and
// the DVD preview read its movie list, the chapters' segments joined with neighbours that can
// be encoded as one merged into one segment. Rebuilt from the project for each preview or
// production run, never archived.
//
// The authoring library's protocol owns the global name, so the application's class lives in
// the production namespace.
#pragma once

#include "DVDLibrary/DVDTitleVideo.h"

#include "Core/Object.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TQMovie;

namespace production {

class DVDChapterVideo;

class DVDTitleVideo : public pf::Object, public ::DVDTitleVideo {
    PF_OBJECT_NO_KEYS(DVDTitleVideo, pf::Object)

public:
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;
    using ChapterList = std::vector<std::shared_ptr<DVDChapterVideo>>;

    DVDTitleVideo();
    ~DVDTitleVideo() override;

    // Seconds: the sum of the chapters' durations.
    double duration() const override;

    // Objects adopting the chapter protocol, in play order.
    std::vector<pf::ObjectRef> chapters() const override;
    void setChapters(std::vector<pf::ObjectRef> chapters);
    // The chapters that are this application's, in play order.
    ChapterList chapterVideos() const;
    bool isWarningVideo() const override { return m_isWarningVideo; }
    void setIsWarningVideo(bool warning) { m_isWarningVideo = warning; }

    // The merged movie list of the chapters, new segment objects on each call.
    MovieList tqmovies() const;
    // The chapters' segments in order as fresh plain segments (every kept piece of a record),
    // each neighbour that continues the kept segment merged into it by moving its end; the
    // chapters' own movies never change. Other objects in the list are passed over.
    static MovieList tqmoviesForChapters(const ChapterList& chapters);
    static MovieList tqmoviesForChapters(const std::vector<pf::ObjectRef>& chapters);
    // Whether the next segment can be appended to the kept one (nil: never) by extending the
    // kept one's end: same file, no own edits that would not carry over, no gap.
    static bool canJoinVideo(const std::shared_ptr<TQMovie>& next, const std::shared_ptr<TQMovie>& old);

private:
    mutable std::mutex m_lock;
    std::vector<pf::ObjectRef> m_chapters;
    std::atomic<bool> m_isWarningVideo { false };
};

} // namespace production

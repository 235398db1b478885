// A small disc for the simulated player and its window, built from real pages, titles and
// chapters over one generated clip:
//   page A (root): a button to title 1, a button to its chapter 3, a static text, a previous
//                  button that leads nowhere and a next button to page B;
//   page B (root): a button to title 2;
//   title 1: chapters of 10, 20 and 30 s; title 2: one chapter of 4 s.
// Pages are 4:3 (640 x 480 menu points).
#pragma once

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "DVDLibrary/DVDLibrary.h"

#include "ProjectModelFixtures.h"

#include <QImage>

namespace dvdplayerfixtures {

constexpr fftime kSecond = 1000000;

// 60 s of 64 x 48 at one frame a second, no sound: long chapters that cost nothing to make.
inline QString minuteClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("dvd_player_60s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=1:d=60", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

inline std::shared_ptr<TQMovie> segment(double from, double to)
{
    auto movie = LMSegmentMovie::movieWithPath<TQMovie>(minuteClip());
    if (movie) {
        movie->setTrimStart(fftime(from * kSecond));
        movie->setTrimStop(fftime(to * kSecond));
    }
    return movie;
}

inline std::shared_ptr<production::DVDChapterVideo> chapter(
    double from, double to, const std::vector<pf::ObjectRef>& leading)
{
    auto c = std::make_shared<production::DVDChapterVideo>();
    c->setMovies({ segment(from, to) });
    c->setTitles(leading);
    return c;
}

inline std::shared_ptr<production::DVDTitleVideo> title(
    const std::vector<std::shared_ptr<production::DVDChapterVideo>>& chapters)
{
    auto t = std::make_shared<production::DVDTitleVideo>();
    t->setChapters(std::vector<pf::ObjectRef>(chapters.begin(), chapters.end()));
    return t;
}

inline std::shared_ptr<DVDPageItem> item(int64_t type, const QRectF& frame)
{
    auto i = std::make_shared<DVDPageItem>();
    i->setType(type);
    i->setFrame(frame);
    return i;
}

// The centre of a frame in menu points as a point normalised over a 640 x 480 page.
inline QPointF normalisedCentre(const QRectF& frame)
{
    return QPointF(frame.center().x() / 640.0, frame.center().y() / 480.0);
}

struct SmallDisc {
    std::shared_ptr<DVDLibrary> dvd = std::make_shared<DVDLibrary>();
    std::shared_ptr<DVDPage> pageA = std::make_shared<DVDPage>();
    std::shared_ptr<DVDPage> pageB = std::make_shared<DVDPage>();
    std::shared_ptr<DVDPageItem> toTitle1 = item(DVDPageItem::Title, QRectF(40, 300, 160, 90));
    std::shared_ptr<DVDPageItem> toChapter3 = item(DVDPageItem::Title, QRectF(240, 300, 160, 90));
    std::shared_ptr<DVDPageItem> caption = item(DVDPageItem::StaticText, QRectF(40, 150, 300, 60));
    std::shared_ptr<DVDPageItem> toTitle2 = item(DVDPageItem::Title, QRectF(40, 300, 160, 90));
    std::shared_ptr<production::DVDChapterVideo> c1, c2, c3, d1;
    std::shared_ptr<production::DVDTitleVideo> t1, t2;

    // The disc's settings are left to the test; menus loop as the application's discs do.
    SmallDisc()
    {
        AppDelegate::shared()->dvd()->setAspectType(0);
        c1 = chapter(0, 10, { toTitle1 });
        c2 = chapter(10, 30, {});
        c3 = chapter(30, 60, { toChapter3 });
        d1 = chapter(0, 4, { toTitle2 });
        t1 = title({ c1, c2, c3 });
        t2 = title({ d1 });
        pageA->preButtonItem()->setJumpMenu(nullptr);
        pageA->nextButtonItem()->setJumpMenu(pageB);
        pageA->setItemArray({ toTitle1, toChapter3, caption, pageA->preButtonItem(), pageA->nextButtonItem() });
        pageB->setItemArray({ toTitle2 });
        for (const auto& page : { pageA, pageB }) {
            page->setMenuDuration(2);
            page->setDvd(dvd);
        }
        dvd->setMenuLoop(true);
        dvd->setAspectType(0);
        dvd->setMenus({ pageA, pageB });
        dvd->setTitles({ t1, t2 });
    }
};

// A 4:3 picture in menu points, read top-down as Qt draws it: the pixel at a menu point.
inline QRgb pixelAtMenuPoint(const QImage& image, const QPointF& point)
{
    return image.pixel(int(point.x()), image.height() - 1 - int(point.y()));
}

} // namespace dvdplayerfixtures

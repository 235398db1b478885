// The tiny disc production is tried on, built as the main window builds a disc: a 4:3 NTSC
// project with one menu page of two title buttons and music over two 3 s clip titles; the
// second title can be turned into two one-second photo slideshows, music under the second only.
#pragma once

#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/ImageRenderVideo.h"

#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AudioEdit/MediaItem.h"

#include "MenuDiscSupport.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tinydisc {

// 3 s of 320x240 at 30 fps with a 48 kHz stereo tone.
inline QString clip()
{
    return testsupport::ffmpegFixture(QStringLiteral("encode_clip_3s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=3", "-f", "lavfi", "-i", "sine=f=500:r=48000:d=3", "-ac", "2",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// 3 s of a 660 Hz stereo tone.
inline QString tone()
{
    return testsupport::ffmpegFixture(QStringLiteral("encode_tone_3s.wav"),
        { "-f", "lavfi", "-i", "sine=f=660:r=48000:d=3", "-ac", "2", "-c:a", "pcm_s16le" });
}

// A one-second photo slideshow segment (an empty timeline), with the tone under it or not.
class OneSecondSection : public KZSectionRenderItem {
public:
    float duration() const override { return 1.0f; }
};

inline std::shared_ptr<TQMovie> slideshow(bool withMusic)
{
    auto section = std::make_shared<OneSecondSection>();
    if (withMusic)
        section->setAryAudios(MediaItem::ItemList { MediaItem::itemWithPath(tone()) });
    auto pictures = std::make_shared<ImageRenderVideo>();
    pictures->setImageRender(section);
    auto segment = std::make_shared<TQMovie>();
    segment->setMovie(pictures);
    segment->setTrimStop(pictures->duration());
    return segment;
}

// The disc of the installed delegate's project, made tiny; null (and the test failed) when it
// could not be built.
inline std::shared_ptr<DVDLibrary> build()
{
    auto delegate = AppDelegate::shared();
    auto project = delegate->dvd();
    project->setAspectType(0);
    project->setDvdFormat(0);
    project->setShowPlayButton(false);
    auto list = std::make_shared<DVDPageData>();
    std::vector<std::shared_ptr<DVDTitleData>> titleData;
    for (int i = 0; i < 2; ++i) {
        auto media = modelfixtures::importEntry(SectionDataResource::resourceWithPath(clip()));
        EXPECT_TRUE(media);
        if (!media)
            return nullptr;
        auto data = std::make_shared<DVDTitleData>();
        data->setSuperPage(list);
        media->flushSuperTitleData(data);
        data->setMediaDataArray({ media });
        titleData.push_back(data);
    }
    list->setTitleDataArray(titleData);
    delegate->dateResource()->addDvdPageToArray(list);
    menudisc::flushDVDResourceBeforeEdit();
    for (const auto& page : project->pageArray())
        menudisc::flushMenuItemsFrameInPage(page);
    auto page = list->menuPage();
    EXPECT_TRUE(page);
    if (!page)
        return nullptr;
    page->setMusic(MusicData::musicDataWithPath(tone()));
    page->setMenuDuration(2);
    auto dvd = menudisc::getDVDObj();
    dvd->setDvdBitrate(6000);
    return dvd;
}

// The second title's clip becomes two one-second slideshows, music under the second only.
inline bool giveSecondTitleSlideshows(const std::shared_ptr<DVDLibrary>& dvd)
{
    if (dvd->titles().size() < 2)
        return false;
    auto second = std::dynamic_pointer_cast<production::DVDTitleVideo>(dvd->titles()[1]);
    if (!second || second->chapterVideos().empty())
        return false;
    second->chapterVideos().front()->setMovies({ slideshow(false), slideshow(true) });
    return true;
}

class TinyDisc : public modelfixtures::ProjectModelTest {
protected:
    std::shared_ptr<DVDLibrary> build() { return tinydisc::build(); }
};

} // namespace tinydisc

/*
 * Holds a menu page's settings and renders the page as a picture for a given time. imageAtTime
 * starts the pictures of moving titles on worker threads, paints a slideshow or video background
 * meanwhile, then lays the items over it in level order, waiting for a started picture when its
 * turn comes. The drawing step can also run alone on the current painter and then starts those
 * pictures itself. A new page takes its buttons and background from the template library.
 */
#include "AppExtention/Convert/DVDPage.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/ButtonType.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Function/CommonFunction.h"
#include "ControllerFunction.h"
#include "DVDProduction/DVDMenuVideo.h"

#include "Korrafin/Image/LMBitmapImage.h"

#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "Core/GraphicsContext.h"
#include "Core/LockedProperty.h"
#include "Core/SerialQueue.h"

#include <algorithm>
#include <future>

PF_REGISTER_CLASS(DVDPage)

namespace {

std::shared_ptr<DVDLibraryResource> templateLibrary()
{
    // With an app delegate its library is used even if it is null; the shared one serves only when
    // there is no delegate.
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dvdLibSource() : DVDLibraryResource::share();
}

std::shared_ptr<DVDPageItem> buttonItem(
    int64_t kind, const QRectF& frame, const std::vector<std::shared_ptr<DVDLibraryButtonResource>>& buttons)
{
    auto item = std::make_shared<DVDPageItem>();
    item->setType(kind);
    item->setFrame(frame);
    for (const auto& button : buttons) {
        // The first match wins, and without one the item gets no button resource. The kind is
        // compared with ButtonType's numbers, where 13 stands for any button that is neither play
        // nor previous.
        if (ButtonType::type(button) == kind) {
            item->setButtonResource(button);
            break;
        }
    }
    return item;
}

} // namespace

const pf::KeyTable& DVDPage::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<DVDPage>(Super::staticKeyTable())
              .property("isSubPage", &DVDPage::isSubPage, &DVDPage::setIsSubPage)
              .property("superPage", &DVDPage::superPage, &DVDPage::setSuperPage)
              .property("media", &DVDPage::media, &DVDPage::setMedia)
              .property("itemArray", &DVDPage::itemArray, &DVDPage::setItemArray)
              .property("playButtonItem", &DVDPage::playButtonItem, &DVDPage::setPlayButtonItem)
              .property("preButtonItem", &DVDPage::preButtonItem, &DVDPage::setPreButtonItem)
              .property("nextButtonItem", &DVDPage::nextButtonItem, &DVDPage::setNextButtonItem)
              .property("music", &DVDPage::music, &DVDPage::setMusic)
              .property("backgourndPictureResource", &DVDPage::backgourndPictureResource,
                  &DVDPage::setBackgourndPictureResource)
              .property("imageCanvasRect", &DVDPage::imageCanvasRect, &DVDPage::setImageCanvasRect)
              .property("imageCropRect", &DVDPage::imageCropRect, &DVDPage::setImageCropRect)
              .property("menuDuration", &DVDPage::menuDuration, &DVDPage::setMenuDuration)
              .property("menu_drawer", &DVDPage::menu_drawer, &DVDPage::setMenu_drawer)
              .property("use_menu_drawer", &DVDPage::use_menu_drawer, &DVDPage::setUse_menu_drawer)
              .property("videoBackData", &DVDPage::videoBackData, &DVDPage::setVideoBackData)
              .property("use_back_video", &DVDPage::use_back_video, &DVDPage::setUse_back_video)
              .property("dvd", &DVDPage::dvd, &DVDPage::setDvd)
              .property("parent", &DVDPage::parent, &DVDPage::setParent)
              .build();
    return table;
}

// Without a library the page still gets its three button items, but no pictures for them and no
// background. The buttons are not added to itemArray here, and drawing reads only that list.
DVDPage::DVDPage()
{
    auto library = templateLibrary();
    const auto buttons = library ? library->buttons() : std::vector<std::shared_ptr<DVDLibraryButtonResource>>();
    // Frames count from the page's lower left, so y = 10 is near the bottom. From left to right
    // the row is previous (300), play (450) and next (600), with gaps of 70.
    m_playButtonItem = buttonItem(DVDPageItem::PlayButton, QRectF(450, 10, 80, 70), buttons);
    m_preButtonItem = buttonItem(DVDPageItem::PreviousButton, QRectF(300, 10, 80, 70), buttons);
    m_nextButtonItem = buttonItem(DVDPageItem::NextButton, QRectF(600, 10, 80, 70), buttons);
    if (library)
        m_backgroundResource = findDVDResources(library->backgrounds(), QStringLiteral("AColor_01"));
    if (m_backgroundResource)
        m_imageCanvasRect
            = ControllerFunction::imageCanvasWithMax16_9RectWithImage(m_backgroundResource->backgroundImage());
    // The crop starts as the whole canvas rectangle; both stay empty when no background was found.
    m_imageCropRect = m_imageCanvasRect;
}

DVDPage::~DVDPage() = default;

QStringList DVDPage::allCoderKeys() const
{
    // dvd and parent are in the key table but not here, so an archive does not bring them back.
    return { QStringLiteral("isSubPage"), QStringLiteral("superPage"), QStringLiteral("media"),
        QStringLiteral("itemArray"), QStringLiteral("playButtonItem"), QStringLiteral("preButtonItem"),
        QStringLiteral("nextButtonItem"), QStringLiteral("music"), QStringLiteral("backgourndPictureResource"),
        QStringLiteral("imageCanvasRect"), QStringLiteral("imageCropRect"), QStringLiteral("menuDuration"),
        QStringLiteral("menu_drawer"), QStringLiteral("use_menu_drawer"), QStringLiteral("videoBackData"),
        QStringLiteral("use_back_video") };
}

// --- the menu page

int64_t DVDPage::aspectType() const
{
    auto delegate = ControllerFunction::appDelegate();
    auto disc = delegate ? delegate->dvd() : nullptr;
    // Without a delegate or a disc the answer is 1, the value for which the crop is widened below.
    return disc ? disc->aspectType() : 1;
}

QSizeF DVDPage::menuSize() const
{
    return DVDMenu::menuSizeForAspectType(aspectType());
}

std::vector<pf::ObjectRef> DVDPage::items() const
{
    const ItemList list = itemArray();
    return std::vector<pf::ObjectRef>(list.begin(), list.end());
}

std::vector<std::shared_ptr<TQMovie>> DVDPage::tqmovies() const
{
    auto video = std::make_shared<DVDMenuVideo>();
    // The cast is needed because this method is const while the movie takes a changeable page. The
    // page must be owned by a shared_ptr, otherwise lock() gives null and the movie has no menu.
    video->setMenu(std::const_pointer_cast<DVDPage>(std::static_pointer_cast<const DVDPage>(weak_from_this().lock())));
    video->setAudioMovie(TQMovie::movieWithEmptyFFMovie());
    return { video };
}

QRectF DVDPage::menuRect() const
{
    return QRectF(QPointF(0, 0), menuSize());
}

// Pictures being made for one drawing. The two lists run in parallel: pictures[i] belongs to
// items[i], and an invalid future means that the item's picture is made when it is drawn. get()
// also leaves a future invalid, so the destructor waits only for unused pictures; a
// packaged_task's future would not wait by itself.
struct DVDPage::LivePictures {
    // Pictures started but not used (the items changed meanwhile) are still waited for, so
    // that no title's movie is drawn for an older time after the page is done.
    ~LivePictures()
    {
        for (auto& picture : pictures)
            if (picture.valid())
                picture.wait();
    }
    ItemList items;
    std::vector<std::future<QImage>> pictures;
};

DVDPage::ItemList DVDPage::orderedItems() const
{
    // Level descending, keeping the list order within a level: static texts last, on top.
    ItemList ordered = itemArray();
    // Levels 1, 5, 1 for items a, b, c give b, a, c. A null item counts as level 0 and keeps its
    // place, so that positions still match the list of pictures. The sort must be stable, or items
    // of one level could swap places between frames.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto& a, const auto& b) { return (a ? a->level() : 0) > (b ? b->level() : 0); });
    return ordered;
}

std::unique_ptr<DVDPage::LivePictures> DVDPage::startLivePictures(const ItemList& ordered, fftime time)
{
    // Titles in motion decode through engine movies of their own and wait for them: their
    // pictures are made side by side (and beside the page's background), then laid on the
    // page in order.
    auto live = std::make_unique<LivePictures>();
    live->items = ordered;
    live->pictures.resize(ordered.size());
    for (size_t i = 0; i < ordered.size(); ++i) {
        const auto& item = ordered[i];
        // At the still time nothing is started, and the drawing loop makes the pictures one by
        // one.
        if (item && time != kStillTime && item->showsTitleInMotion()) {
            // On the shared workers, whose threads (and their scalers) outlive one picture.
            auto task = std::make_shared<std::packaged_task<QImage()>>([item, time] { return item->imageAtTime(time); });
            // The future is taken before the task is handed over. The queued job shares the task,
            // and the task holds its own pointer to the item, so both last until the picture is
            // made even if the page drops the item.
            live->pictures[i] = task->get_future();
            pf::runInBackground([task] { (*task)(); });
        }
    }
    return live;
}

QImage DVDPage::imageAtTime(int64_t time)
{
    // shared_from_this throws when no shared_ptr owns the page.
    const QSizeF size = DVDLibrary::menuSizeForMenu(shared_from_this());
    const QRectF rect(QPointF(0, 0), size);
    auto bitmap = LMBitmapImage::imageWithSize(size);
    if (!bitmap)
        return {};
    // Declared outside the drawing call so that it outlives the painting; its destructor then
    // waits for unused pictures before this method returns.
    const auto live = startLivePictures(orderedItems(), time);
    bitmap->drawInImage([&] {
        // The order here is the stacking order: with both switches on, the video is drawn over the
        // slideshow, and the items come last.
        if (use_menu_drawer()) {
            if (auto drawer = menu_drawer())
                drawer->drawInRect(rect, time);
        }
        if (use_back_video()) {
            if (auto video = videoBackData())
                video->drawInRect(rect, time);
        }
        drawDVDPageInDVDRectWithImage(time, live.get());
    });
    return bitmap->getNSImage();
}

void DVDPage::drawDVDPageInDVDRectWithImage(fftime time)
{
    // Null means that no pictures were started beforehand, so the drawing starts its own.
    drawDVDPageInDVDRectWithImage(time, nullptr);
}

void DVDPage::drawDVDPageInDVDRectWithImage(fftime time, LivePictures* started)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter)
        return;
    const pf::TopDownDrawing canvas(*painter);
    // Hints, mode and opacity are set afresh because a background drawn earlier with this painter
    // may have changed them.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    // Only the switches count here: with one on but its data missing, the background picture is
    // still left out.
    if (!use_menu_drawer() && !use_back_video()) {
        auto background = backgourndPictureResource();
        const QImage picture = background ? background->backgroundImage() : QImage();
        if (!picture.isNull()) {
            // The crop rectangle counts from the picture's lower left.
            const QRectF crop = imageCropRect();
            // QImage counts rows from the top, so y is turned over: for a picture 1080 high, a
            // crop at y = 100 and 800 high starts at row 180.
            const QRectF source(crop.x(), picture.height() - crop.y() - crop.height(), crop.width(), crop.height());
            painter->drawImage(canvas.fromBottomLeft(menuRect()), picture, source);
        }
    }
    const ItemList ordered = orderedItems();
    std::unique_ptr<LivePictures> own;
    // Pictures started for another order of items (the list changed meanwhile) are not used.
    if (!started || started->items != ordered) {
        own = startLivePictures(ordered, time);
        started = own.get();
    }
    auto& live = started->pictures;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const auto& item = ordered[i];
        if (!item)
            continue;
        // get() blocks until the worker is done and passes on an exception thrown there. Items are
        // painted in list order, whichever picture is ready first.
        const QImage picture = live[i].valid() ? live[i].get() : item->imageAtTime(time);
        if (picture.isNull())
            continue;
        QRectF rect = item->frame();
        // A button's frame is first passed through scaleRectIn with the picture's size; the
        // picture of any other item is stretched to fill its frame.
        if (item->isButtonItem())
            rect = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), QSizeF(picture.size())), rect);
        const QRectF target = canvas.fromBottomLeft(rect);
        // The shadow is drawn first so that it lies under the picture, and save and restore keep
        // its painter settings from reaching the picture of the next item.
        painter->save();
        if (auto shadow = item->getItemShadow())
            shadow->drawShadowImage(*painter, item->shadowImageFor(*shadow, picture, target.size()), target);
        painter->drawImage(target, picture);
        painter->restore();
    }
}

void DVDPage::changedBackgroundImageCropRectIfAspectChanged()
{
    // The aspect type must already be the new one. The crop keeps its centre and height, and only
    // its width follows the new shape.
    const QRectF crop = imageCropRect();
    const QPointF centre = CommonFunction::centerForRect(crop);
    if (aspectType() == 1) {
        // 16/12 is the step from 4:3 to 16:9: a crop 960 by 720 becomes 1280 by 720. The factor
        // applies to the present width, so a second call would widen it again; call this once per
        // change.
        QRectF wider = CommonFunction::rectForCenter(centre, QSizeF(crop.width() * 16 / 12, crop.height()));
        // With its centre at x = 580, a crop 1280 wide would start at -60; it is moved to 0 with
        // its size unchanged.
        if (float(wider.x()) < 0)
            wider.moveLeft(0);
        if (float(wider.y()) < 0)
            wider.moveTop(0);
        setImageCropRect(wider);
    } else {
        // The width comes from the height alone (720 gives 960), so repeating this call changes
        // nothing.
        setImageCropRect(CommonFunction::rectForCenter(centre, QSizeF(crop.height() / 3 * 4, crop.height())));
    }
}

// --- properties

PF_LOCKED_WEAK_PROPERTY(DVDPage, pf::Object, dvd, setDvd, m_dvd)
PF_LOCKED_WEAK_PROPERTY(DVDPage, pf::Object, parent, setParent, m_parent)
PF_LOCKED_WEAK_PROPERTY(DVDPage, DVDPage, superPage, setSuperPage, m_superPage)
PF_LOCKED_WEAK_PROPERTY(DVDPage, pf::Object, media, setMedia, m_media)
PF_LOCKED_PROPERTY(DVDPage, bool, isSubPage, setIsSubPage, m_isSubPage)
PF_LOCKED_PROPERTY(DVDPage, DVDPage::ItemList, itemArray, setItemArray, m_itemArray)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<DVDPageItem>, playButtonItem, setPlayButtonItem, m_playButtonItem)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<DVDPageItem>, preButtonItem, setPreButtonItem, m_preButtonItem)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<DVDPageItem>, nextButtonItem, setNextButtonItem, m_nextButtonItem)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<MusicData>, music, setMusic, m_music)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<DVDMenuBackgroundResource>, backgourndPictureResource,
    setBackgourndPictureResource, m_backgroundResource)
PF_LOCKED_PROPERTY(DVDPage, QRectF, imageCanvasRect, setImageCanvasRect, m_imageCanvasRect)
PF_LOCKED_PROPERTY(DVDPage, QRectF, imageCropRect, setImageCropRect, m_imageCropRect)
PF_LOCKED_PROPERTY(DVDPage, double, menuDuration, setMenuDuration, m_menuDuration)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<BackgroundRenderData>, menu_drawer, setMenu_drawer, m_menuDrawer)
PF_LOCKED_PROPERTY(DVDPage, bool, use_menu_drawer, setUse_menu_drawer, m_useMenuDrawer)
PF_LOCKED_PROPERTY(DVDPage, std::shared_ptr<MenuBackVideoData>, videoBackData, setVideoBackData, m_videoBackData)
PF_LOCKED_PROPERTY(DVDPage, bool, use_back_video, setUse_back_video, m_useBackVideo)

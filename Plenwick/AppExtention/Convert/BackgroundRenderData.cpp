/*
 * Draws a menu background that shows pictures in turn with a transition after each one. A time is
 * wrapped into the slideshow's period and split into a picture number and a time within that
 * picture's step, which decides between the still picture and a transition frame. The transition
 * render is built separately from the name and canvas size, so
 * b_updateCurrentRenderWithNameOrSizeChanged has to run before transitions can appear. Settings
 * are copied under one lock, while rendering is serialised by another.
 */
#include "AppExtention/Convert/BackgroundRenderData.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "KZ/Model/Render/KZTransitionRender.h"
#include "KZ/Model/Transition/TransitionManager.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Image/LMBitmapImage.h"

#include "Core/LockedProperty.h"

#include <algorithm>
#include <cmath>
#include <limits>

PF_REGISTER_CLASS(BackgroundRenderData)

const pf::KeyTable& BackgroundRenderData::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<BackgroundRenderData>(Super::staticKeyTable())
              .property("renderName", &BackgroundRenderData::renderName, &BackgroundRenderData::setRenderName)
              .property("everyImageDuration", &BackgroundRenderData::everyImageDuration,
                  &BackgroundRenderData::setEveryImageDuration)
              .property("everyRenderDuration", &BackgroundRenderData::everyRenderDuration,
                  &BackgroundRenderData::setEveryRenderDuration)
              .property("useRenderDurAsMenuDur", &BackgroundRenderData::useRenderDurAsMenuDur,
                  &BackgroundRenderData::setUseRenderDurAsMenuDur)
              // A lost picture leaves the others to show: nothing else refers to a picture.
              .listDroppingHoles(
                  "imageItemArray", &BackgroundRenderData::imageItemArray, &BackgroundRenderData::setImageItemArray)
              .build();
    return table;
}

BackgroundRenderData::BackgroundRenderData() = default;
BackgroundRenderData::~BackgroundRenderData() = default;

// Three seconds a picture and 0.8 for a transition. The name is empty if the library lists none,
// and no render is made here.
std::shared_ptr<BackgroundRenderData> BackgroundRenderData::defaultMenuDrawer()
{
    auto drawer = std::make_shared<BackgroundRenderData>();
    drawer->setRenderName(TransitionManager::manager()->allCompositionNamesResort().value(0));
    drawer->setEveryImageDuration(3.0);
    drawer->setEveryRenderDuration(0.8);
    drawer->setUseRenderDurAsMenuDur(true);
    return drawer;
}

PF_LOCKED_GETTER(BackgroundRenderData, QString, renderName, m_renderName)
PF_LOCKED_SETTER(BackgroundRenderData, QString, setRenderName, m_renderName)
PF_LOCKED_GETTER(BackgroundRenderData, std::shared_ptr<KZTransitionRender>, currentRender, m_currentRender)
PF_LOCKED_SETTER(BackgroundRenderData, std::shared_ptr<KZTransitionRender>, setCurrentRender, m_currentRender)
PF_LOCKED_GETTER(BackgroundRenderData, double, everyImageDuration, m_everyImageDuration)
PF_LOCKED_SETTER(BackgroundRenderData, double, setEveryImageDuration, m_everyImageDuration)
PF_LOCKED_GETTER(BackgroundRenderData, double, everyRenderDuration, m_everyRenderDuration)
PF_LOCKED_SETTER(BackgroundRenderData, double, setEveryRenderDuration, m_everyRenderDuration)
PF_LOCKED_GETTER(BackgroundRenderData, bool, useRenderDurAsMenuDur, m_useRenderDurAsMenuDur)
PF_LOCKED_SETTER(BackgroundRenderData, bool, setUseRenderDurAsMenuDur, m_useRenderDurAsMenuDur)
PF_LOCKED_GETTER(BackgroundRenderData, BackgroundRenderData::PictureList, imageItemArray, m_imageItemArray)
PF_LOCKED_SETTER(BackgroundRenderData, BackgroundRenderData::PictureList, setImageItemArray, m_imageItemArray)

namespace {

// Every picture is followed by a transition, the last one leading back to the first. Three
// pictures at 3.0 and 0.8 seconds give 9.0 + 1.6 + 0.8 = 11.4; no pictures give 0.
double periodOf(size_t count, double image, double render)
{
    if (count == 0)
        return 0;
    return double(count) * image + double(count - 1) * render + render;
}

} // namespace

double BackgroundRenderData::p_totalTime() const
{
    // One lock covers the three values, so the total cannot mix old and new settings.
    std::lock_guard lock(m_lock);
    return periodOf(m_imageItemArray.size(), m_everyImageDuration, m_everyRenderDuration);
}

// Drawing uses the stored render, so a new name or canvas size takes effect once this has run. The
// menu open in the editor gives the size first, then the disc.
void BackgroundRenderData::b_updateCurrentRenderWithNameOrSizeChanged()
{
    const QString name = renderName();
    auto composition = TransitionManager::manager()->compositionForName(name);
    QSizeF size;
    if (auto page = MenuEditViewController::editorCurrentMenu()) {
        size = page->menuSize();
    } else if (auto delegate = ControllerFunction::appDelegate()) {
        // Every page's canvas is the disc's, so production draws the same without an editor.
        if (auto dvd = delegate->dvd())
            size = dvd->dvdVideoSize();
    }
    // A name the library does not hold, or no size to draw at, leaves the slideshow without one.
    setCurrentRender(KZTransitionRender::initWithSize(size, KZRender::kTypeTransition, name, std::move(composition)));
}

void BackgroundRenderData::drawInRect(const QRectF&) { }

void BackgroundRenderData::drawInRect(const QRectF& rect, int64_t atTime)
{
    if (imageItemArray().empty())
        return;
    // The largest possible time stands for no particular time and shows the start of the
    // slideshow.
    const double seconds = atTime == std::numeric_limits<int64_t>::max() ? 0.0 : lm_ff_time_to_double(atTime);
    drawImageAtTime(seconds, rect);
}

void BackgroundRenderData::drawImageAtTime(double seconds, const QRectF& rect)
{
    PictureList pictures;
    double imageDuration = 0;
    double renderDuration = 0;
    std::shared_ptr<KZTransitionRender> render;
    {
        // Everything is copied at once, so the drawing below works on one consistent state without
        // holding the lock.
        std::lock_guard lock(m_lock);
        pictures = m_imageItemArray;
        imageDuration = m_everyImageDuration;
        renderDuration = m_everyRenderDuration;
        render = m_currentRender;
    }
    const size_t count = pictures.size();
    if (count == 0)
        return;

    double t = seconds;
    const double period = periodOf(count, imageDuration, renderDuration);
    // With the period of 11.4 above, a time of 12.4 becomes 1.0, which is in the first picture
    // again.
    if (period > 1.0 && t > period)
        t = std::fmod(t, period);

    // No step length, or a time that is no time: nothing to divide by or to count steps of.
    const double step = renderDuration + imageDuration;
    // Written as negated comparisons so that NaN is turned away too.
    if (!(step > 0) || !(t >= 0) || !std::isfinite(t))
        return;
    const double steps = std::trunc(t / step);
    if (!std::isfinite(steps))
        return;
    // At 8.0 seconds with a step of 3.8, two steps have passed and 0.4 remains: the third picture,
    // standing still.
    const double within = std::fmod(t, step);
    // A slideshow short enough not to wrap can count past its last picture: it stays on it.
    const size_t index = steps >= double(count - 1) ? count - 1 : size_t(steps);

    if (within >= 0 && within <= imageDuration) {
        const QImage picture = pictures[index]->previewImage();
        if (picture.isNull())
            return;
        const QRectF fitted = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), QSizeF(picture.size())), rect);
        LMBitmapImage::drawImage(picture, fitted);
        return;
    }
    // Without a render nothing is drawn during the transition time.
    if (!(within > imageDuration && within < step) || !render)
        return;

    const size_t next = index == count - 1 ? 0 : index + 1;
    // With 3.0 and 0.8, a time of 3.4 within the step gives 0.4 / 0.8 = 0.5, half way. The lower
    // bound keeps the division away from zero.
    float progress = float(within - imageDuration) / float(std::max(0.001, renderDuration));
    progress = std::clamp(progress, 0.0f, 1.0f);
    pf::image::Image frame;
    {
        // The render keeps its two pictures between calls, so setting them and taking the frame
        // must not be interleaved with another draw. The lock also guards m_wrappedPictures.
        std::lock_guard lock(m_renderLock);
        const pf::image::Image a = p_wrappedPicture(pictures[index]->previewImage());
        const pf::image::Image b = p_wrappedPicture(pictures[next]->previewImage());
        // Replaced with the current pair after both lookups, so the cache holds no more than two
        // pictures and successive frames of one transition reuse them.
        m_wrappedPictures = {{pictures[index]->previewImage().cacheKey(), a}, {pictures[next]->previewImage().cacheKey(), b}};
        render->updateImageA(a);
        render->updateImageB(b);
        frame = render->snapshotCIImageAt(progress);
    }
    if (frame.isNull())
        return;
    const QRectF extent = frame.extent();
    // An infinite or empty extent has no size that could be fitted into the rectangle.
    if (extent.isEmpty() || pf::image::isInfinite(extent))
        return;
    const QRectF fitted = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), extent.size()), rect);
    LMBitmapImage::drawImage(frame, fitted);
}

// The caller must hold m_renderLock. QImage's cacheKey changes when the picture's contents are
// altered, so a changed preview is wrapped afresh.
pf::image::Image BackgroundRenderData::p_wrappedPicture(const QImage& picture) const
{
    for (const auto& [key, image] : m_wrappedPictures) {
        if (key == picture.cacheKey())
            return image;
    }
    return pf::image::Image::fromQImage(picture);
}

QStringList BackgroundRenderData::allCoderKeys() const
{
    // The render is not among the keys, so it has to be built again after loading.
    return { QStringLiteral("renderName"), QStringLiteral("everyImageDuration"), QStringLiteral("everyRenderDuration"),
        QStringLiteral("useRenderDurAsMenuDur"), QStringLiteral("imageItemArray") };
}

/*
 * Holds one menu page and paints it into an image for a given time. imageAtTime() makes a bitmap
 * the current graphics context, and the drawing helpers paint into whatever context is current, so
 * they do nothing without one. Rectangles stay in menu coordinates, with y going up, until
 * dl::toDevice turns them just before painting. The background picture is loaded on demand and
 * kept in a cache with its own mutex, until updateBackgroundImage() empties it. Size and crop
 * rectangle can also be read and set as text, which is the form used in the coder keys.
 */
#include "DVDLibrary/DVDMenu.h"

#include "Core/GeometryText.h"
#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLBitmapImage.h"
#include "DVDLibrary/DLCustomDrawer.h"
#include "DVDLibrary/DLDrawing.h"
#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DLLog.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuItem.h"

#include <algorithm>
#include <cmath>

PF_REGISTER_CLASS(DVDMenu)

DVDMenu::DVDMenu() = default;
DVDMenu::~DVDMenu() = default;

const pf::KeyTable& DVDMenu::staticKeyTable()
{
    static const pf::KeyTable table =
        pf::KeyTableBuilder<DVDMenu>(Super::staticKeyTable())
            .property("menuSizeObject", &DVDMenu::menuSizeObject, &DVDMenu::setMenuSizeObject)
            .property("duration", &DVDMenu::duration, &DVDMenu::setDuration)
            .property("items", &DVDMenu::items, &DVDMenu::setItems)
            .property("music", &DVDMenu::music, &DVDMenu::setMusic)
            .property("parent", &DVDMenu::parent, &DVDMenu::setParent)
            .property("backgroundResource", &DVDMenu::backgroundResource, &DVDMenu::setBackgroundResource)
            .property("thumbnailPath", &DVDMenu::thumbnailPath, &DVDMenu::setThumbnailPath)
            .property("backgroundImageRectObject", &DVDMenu::backgroundImageRectObject, &DVDMenu::setBackgroundImageRectObject)
            .property("menu_drawer", &DVDMenu::menu_drawer, &DVDMenu::setMenu_drawer)
            .property("use_menu_drawer", &DVDMenu::use_menu_drawer, &DVDMenu::setUse_menu_drawer)
            .property("category", &DVDMenu::category, &DVDMenu::setCategory)
            .property("name", &DVDMenu::name, &DVDMenu::setName)
            .property("backgroundImageDrawMode", &DVDMenu::backgroundImageDrawMode, &DVDMenu::setBackgroundImageDrawMode)
            .property("menuSize", &DVDMenu::menuSize, &DVDMenu::setMenuSize)
            .property("backgroundImageRect", &DVDMenu::backgroundImageRect, &DVDMenu::setBackgroundImageRect)
            .property("menuID", &DVDMenu::menuID, &DVDMenu::setMenuID)
            .build();
    return table;
}

QSizeF DVDMenu::menuSizeForAspectType(int64_t aspectType)
{
    // Type 0 is 4:3, and any other value gives the wide size. aspectType() leads back: 640/480 is
    // 1.333 and gives 0, 854/480 is about 1.779 and gives 1.
    return aspectType == 0 ? QSizeF(640, 480) : QSizeF(854, 480);
}

// menuSize and backgroundImageRect are in the key table but not here, because their text forms
// already carry the same state. menuID is left out as well, so a new key that must be coded has to
// be added in both places.
QStringList DVDMenu::allCoderKeys() const
{
    return {QStringLiteral("menuSizeObject"), QStringLiteral("duration"), QStringLiteral("items"),
            QStringLiteral("music"), QStringLiteral("parent"), QStringLiteral("backgroundResource"),
            QStringLiteral("thumbnailPath"), QStringLiteral("backgroundImageRectObject"), QStringLiteral("menu_drawer"),
            QStringLiteral("use_menu_drawer"), QStringLiteral("category"), QStringLiteral("name"),
            QStringLiteral("backgroundImageDrawMode")};
}

std::shared_ptr<DLCodingObject> DVDMenu::copy() const
{
    auto other = std::dynamic_pointer_cast<DVDMenu>(copyByKeys());
    if (!other)
        return {};
    // Pages made from one template must not share their items.
    std::vector<pf::ObjectRef> items;
    for (const pf::ObjectRef& item : m_menuItems) {
        auto codable = std::dynamic_pointer_cast<DLCodingObject>(item);
        pf::ObjectRef copied = codable ? std::static_pointer_cast<pf::Object>(codable->copy()) : pf::ObjectRef();
        // An item that cannot be copied goes in as it is, so the copy keeps the number and order
        // of the items.
        items.push_back(copied ? copied : item);
    }
    other->setItems(items);
    return other;
}

QImage DVDMenu::backgroundCache() const
{
    std::lock_guard lock(m_cacheMutex);
    return m_backgroundCache;
}

void DVDMenu::setBackgroundCache(const QImage& image)
{
    std::lock_guard lock(m_cacheMutex);
    m_backgroundCache = image;
}

QString DVDMenu::menuSizeObject() const
{
    return pf::stringFromSize(m_menuSize);
}

void DVDMenu::setMenuSizeObject(const QString& text)
{
    // The text comes from archives and templates: a damaged one must not ask for a huge canvas.
    const QSizeF size = pf::sizeFromString(text);
    // On refusal the earlier size stays in force, so the menu keeps a usable canvas.
    if (!DLBitmapImage::isAcceptableSize(size)) {
        qCWarning(lcSelvedan) << "refused the menu size" << text << "beyond" << DLBitmapImage::kMaxSide << "on a side or"
                              << qint64(DLBitmapImage::kMaxPixels) << "pixels";
        return;
    }
    m_menuSize = size;
}

QString DVDMenu::backgroundImageRectObject() const
{
    return pf::stringFromRect(m_backgroundImageRect);
}

void DVDMenu::setBackgroundImageRectObject(const QString& text)
{
    m_backgroundImageRect = pf::rectFromString(text);
}

int64_t DVDMenu::aspectType() const
{
    // A height below 1 counts as 1, which keeps an empty size from dividing by zero.
    const double height = m_menuSize.height() < 1 ? 1 : m_menuSize.height();
    return std::fabs(m_menuSize.width() / height - 1.3333333333333333) < 0.1 ? 0 : 1;
}

QString DVDMenu::identifier() const
{
    // The aspect type at the end tells apart menus of the same name in both shapes: category "A"
    // and name "B" at 640x480 give "A-B-0", and without a category "B-0".
    if (!m_category.isEmpty())
        return QStringLiteral("%1-%2-%3").arg(m_category, m_name).arg(aspectType());
    return QStringLiteral("%1-%2").arg(m_name).arg(aspectType());
}

// Takes the first item, in list order, whose jump leads to something other than a menu page; nil
// when there is none.
pf::ObjectRef DVDMenu::menuPlayJump() const
{
    for (const pf::ObjectRef& item : m_menuItems) {
        auto* element = dl::as<DVDMenuElement>(item);
        pf::ObjectRef target = element ? element->jump() : pf::ObjectRef();
        if (target && !dl::adopts<DVDMenuPage>(target))
            return target;
    }
    return {};
}

pf::ObjectRef DVDMenu::buttonForButtonType(const QString& type) const
{
    // Searched from the end, so of several matches the last in the list wins. The resource name
    // only has to end with the type.
    for (auto it = m_menuItems.rbegin(); it != m_menuItems.rend(); ++it) {
        auto* item = dl::as<DVDMenuItem>(*it);
        if (item && item->isButtonItem() && item->buttonResource()->name().endsWith(type))
            return *it;
    }
    return {};
}

QImage DVDMenu::imageAtTime(int64_t time)
{
    auto bitmap = DLBitmapImage::imageWithSize(m_menuSize);
    if (!bitmap)
        return {};
    bitmap->lockFocus();
    QPainter* p = pf::GraphicsContext::current();
    const QRectF canvas(QPointF(0, 0), m_menuSize);
    // Black shows wherever the background leaves the canvas uncovered, such as the bars beside a
    // picture that was fitted inside.
    p->fillRect(QRectF(QPointF(0, 0), bitmap->size()), Qt::black);

    // Works on a copy of the list: its references keep the items alive, and a change to
    // m_menuItems during drawing cannot upset the loop.
    const std::vector<pf::ObjectRef> all = m_menuItems;
    auto drawItems = [&](bool behind) {
        for (const pf::ObjectRef& object : all) {
            auto* element = dl::as<DVDMenuElement>(object);
            // Level -100 is painted before the background and -99 after it. Within each pass the
            // list order decides, later items covering earlier ones.
            if (!element || (element->level() < -99) != behind)
                continue;
            drawItem(element, element->imageAtTime(time));
        }
    };
    drawItems(true);
    // The custom drawer takes the place of the background picture only when it is present and
    // switched on; the items are painted in either case.
    auto* drawer = dl::as<DLCustomDrawer>(m_menuDrawer);
    if (drawer && m_useMenuDrawer)
        drawer->drawInRect(canvas, time);
    else
        drawBackgroundImage(backgroundImage(), canvas);
    drawItems(false);

    bitmap->unlockFocus();
    return bitmap->nsimage();
}

QImage DVDMenu::thumbnailImage()
{
    return imageAtTime(DVDMenuItem::kStillTime);
}

QImage DVDMenu::menuThumbnailImage()
{
    return imageAtTime(DVDMenuItem::kThumbnailTime);
}

// Without a resource this answers whatever setBackgroundCache() stored. A picture that fails to
// load leaves the cache null, so the next call tries again.
QImage DVDMenu::backgroundImage()
{
    {
        // The lock must end before the picture is loaded, since setBackgroundCache() takes the
        // same mutex and would deadlock. Two threads may therefore both load it, and the later
        // one's image stays.
        std::lock_guard lock(m_cacheMutex);
        if (!m_backgroundCache.isNull() || !m_backgroundResource)
            return m_backgroundCache;
    }
    QImage image = m_backgroundResource->backgroundImage();
    setBackgroundCache(image);
    return image;
}

void DVDMenu::updateBackgroundImage()
{
    // With a resource the next backgroundImage() loads afresh; without one, an image set by hand
    // is gone.
    setBackgroundCache(QImage());
}

void DVDMenu::drawBackgroundImage(const QImage& image, const QRectF& rect)
{
    drawBackgroundImage(image, rect, m_backgroundImageDrawMode);
}

void DVDMenu::drawBackgroundImage(const QImage& image, const QRectF& rect, int64_t mode)
{
    QPainter* p = pf::GraphicsContext::current();
    if (!p || image.isNull())
        return;
    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    QRectF destination = rect;
    // Mode 0 fits the whole picture inside the rectangle, mode 1 covers the rectangle and may
    // overhang it, and any other mode stretches to it.
    if (mode == 0)
        destination = scaleRectIn(bounds, rect);
    else if (mode == 1)
        destination = scaleRectFull(bounds, rect);
    QRectF source = bounds;
    // An all-zero rectangle stands for the whole picture. Otherwise it is a part of the picture,
    // turned over against the picture's own height and not the canvas height.
    if (!(m_backgroundImageRect.width() == 0 && m_backgroundImageRect.height() == 0 && m_backgroundImageRect.x() == 0
          && m_backgroundImageRect.y() == 0))
        source = dl::toDevice(m_backgroundImageRect, image.height());
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setOpacity(1.0);
    p->drawImage(dl::toDevice(destination, dl::deviceHeight(p)), image, source);
    p->restore();
}

void DVDMenu::drawItem(DVDMenuElement* item, const QImage& image)
{
    QPainter* p = pf::GraphicsContext::current();
    if (!p || !item || image.isNull())
        return;
    const double height = dl::deviceHeight(p);
    const QRectF frame = item->frame();
    // The picture keeps its proportions inside a margin of 2 on each side: a frame of 100x50
    // leaves 96x46.
    const QRectF destination = scaleRectIn(QRectF(QPointF(0, 0), QSizeF(image.size())), frame.adjusted(2, 2, -2, -2));
    const QRectF deviceFrame = dl::toDevice(frame, height);
    const QRectF deviceDestination = dl::toDevice(destination, height);
    p->save();
    // Menu rotation is counter-clockwise with y up; Qt's y goes down.
    p->translate(deviceFrame.center());
    p->rotate(-item->rotation());
    p->translate(-deviceFrame.center());
    // Small frames can shrink to nothing or below once the margin is taken off: a width of 5
    // leaves 1 and is not drawn.
    if (deviceDestination.width() > 1 && deviceDestination.height() > 1) {
        if (auto shadow = item->shadow())
            shadow->drawUnder(*p, image, deviceDestination);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setOpacity(1.0);
        p->drawImage(deviceDestination, image);
    }
    p->restore();
}

namespace {
// Dividing by the larger ratio fits inside, by the smaller one covers. For 800x400 in 400x400 the
// ratios are 2 and 1: inside gives 400x200 with 100 free above and below, covering gives 800x400
// starting 200 left of the target.
QRectF scaleWithRatio(const QRectF& source, const QRectF& target, bool inside)
{
    const float rw = float(source.width() / target.width());
    const float rh = float(source.height() / target.height());
    float ratio = inside ? std::max(rw, rh) : std::min(rw, rh);
    // Limits enlargement to 100 times. The negated test also catches NaN, which 0/0 from an empty
    // source and target produces.
    if (!(ratio >= 0.01f))
        ratio = 0.01f;
    const double w = source.width() / ratio, h = source.height() / ratio;
    return QRectF(target.x() + (target.width() - w) / 2, target.y() + (target.height() - h) / 2, w, h);
}
} // namespace

QRectF DVDMenu::scaleRectIn(const QRectF& source, const QRectF& target)
{
    return scaleWithRatio(source, target, true);
}

QRectF DVDMenu::scaleRectFull(const QRectF& source, const QRectF& target)
{
    return scaleWithRatio(source, target, false);
}

// The library's own menu page, as the template menus hold them: background picture or
// custom drawer, items behind and in front of it, rendered into an image at any time.
#pragma once

#include "DVDLibrary/DLCodingObject.h"
#include "DVDLibrary/DVDMenuButtonLookup.h"
#include "DVDLibrary/DVDMenuPage.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A forward declaration is enough here: the resource is held by shared_ptr, whose deleter is fixed
// when the pointer is made, and elements are passed by plain pointer.
class DVDMenuBackgroundResource;
class DVDMenuElement;

// The page owns its items, drawer, music and background resource through strong references, but
// refers to its parent weakly. The inline setters store their one value and do nothing more: no
// link is set on the other object, and a picture already in m_backgroundCache stays as it was.
class __attribute__((visibility("default"))) DVDMenu : public DLCodingObject, public DVDMenuPage, public DVDMenuButtonLookup {
    PF_OBJECT(DVDMenu, DLCodingObject)

public:
    DVDMenu();
    ~DVDMenu() override;

    static QSizeF menuSizeForAspectType(int64_t aspectType);

    QStringList allCoderKeys() const override;
    // The copy holds copies of the items.
    std::shared_ptr<DLCodingObject> copy() const override;

    std::vector<pf::ObjectRef> items() const override { return m_menuItems; }
    // Replaces the whole list. The items are not told which page holds them, and the old ones are
    // released unless someone else keeps them.
    void setItems(const std::vector<pf::ObjectRef>& items) { m_menuItems = items; }
    int64_t menuID() const { return m_menuID; }
    void setMenuID(int64_t menuID) { m_menuID = menuID; }
    // The element that leads to the page; not retained.
    pf::ObjectRef parent() const override { return m_parent.lock(); }
    // Held weakly, so parent() gives nil once the element is gone. DVDMenuItem holds its jump
    // weakly too, so neither side of the link keeps the other alive and both need another owner.
    void setParent(const pf::ObjectRef& parent) { m_parent = parent; }
    double duration() const override { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    QSizeF menuSize() const override { return m_menuSize; }
    void setMenuSize(const QSizeF& size) { m_menuSize = size; }
    // An object adopting DLCustomDrawer.
    pf::ObjectRef menu_drawer() const { return m_menuDrawer; }
    // A strong reference: a drawer that held the page strongly in return would keep both alive for
    // good. Setting a drawer does not switch it on; use_menu_drawer is a separate flag.
    void setMenu_drawer(const pf::ObjectRef& drawer) { m_menuDrawer = drawer; }
    bool use_menu_drawer() const { return m_useMenuDrawer; }
    void setUse_menu_drawer(bool use) { m_useMenuDrawer = use; }
    std::shared_ptr<DVDMenuBackgroundResource> backgroundResource() const { return m_backgroundResource; }
    void setBackgroundResource(const std::shared_ptr<DVDMenuBackgroundResource>& resource) { m_backgroundResource = resource; }
    // 0 fit inside, 1 fill, anything else stretch.
    int64_t backgroundImageDrawMode() const { return m_backgroundImageDrawMode; }
    // Stored unchecked, because every number selects some mode: 2 and -1 both mean stretch.
    void setBackgroundImageDrawMode(int64_t mode) { m_backgroundImageDrawMode = mode; }
    // The part of the picture to use, lower-left origin; the zero rectangle is the whole.
    QRectF backgroundImageRect() const { return m_backgroundImageRect; }
    // With the origin at the lower left, y = 0 is the bottom edge, while QImage counts rows from
    // the top. In a picture 100 rows high, a rectangle with y 0 and height 30 means image rows 70
    // to 99.
    void setBackgroundImageRect(const QRectF& rect) { m_backgroundImageRect = rect; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString& path) { m_thumbnailPath = path; }
    pf::ObjectRef music() const { return m_music; }
    void setMusic(const pf::ObjectRef& music) { m_music = music; }
    QString category() const { return m_category; }
    void setCategory(const QString& category) { m_category = category; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QImage backgroundCache() const;
    void setBackgroundCache(const QImage& image);

    QString menuSizeObject() const;
    void setMenuSizeObject(const QString& text);
    QString backgroundImageRectObject() const;
    void setBackgroundImageRectObject(const QString& text);

    int64_t aspectType() const override;
    QString identifier() const;
    pf::ObjectRef menuPlayJump() const override;
    pf::ObjectRef buttonForButtonType(const QString& type) const override;

    QImage imageAtTime(int64_t time) override;
    QImage thumbnailImage();
    QImage menuThumbnailImage();
    QImage backgroundImage();
    void updateBackgroundImage();
    // Drawing into the current graphics context; rectangles in menu points.
    void drawBackgroundImage(const QImage& image, const QRectF& rect);
    void drawBackgroundImage(const QImage& image, const QRectF& rect, int64_t mode);
    void drawItem(DVDMenuElement* item, const QImage& image);
    // The argument order matters: the result has the aspect of source and lies inside target.
    // DVDMenuItem::drawImage passes the canvas as source and the picture as target, to find which
    // part of the picture to draw.
    static QRectF scaleRectIn(const QRectF& source, const QRectF& target);
    static QRectF scaleRectFull(const QRectF& source, const QRectF& target);

private:
    // Mutable so that const methods can lock it. A mutex member also removes the implicit C++ copy
    // constructor, so a page is duplicated through copy().
    mutable std::mutex m_cacheMutex;
    QImage m_backgroundCache;
    std::vector<pf::ObjectRef> m_menuItems;
    int64_t m_menuID = 0;
    std::weak_ptr<pf::Object> m_parent;
    double m_duration = 0;
    // A default QSizeF is -1 by -1, not zero, so test it with isEmpty() or isValid().
    QSizeF m_menuSize;
    pf::ObjectRef m_menuDrawer;
    bool m_useMenuDrawer = false;
    std::shared_ptr<DVDMenuBackgroundResource> m_backgroundResource;
    int64_t m_backgroundImageDrawMode = 0;
    QRectF m_backgroundImageRect;
    QString m_thumbnailPath;
    pf::ObjectRef m_music;
    QString m_category;
    QString m_name;
};

// Small builders for discs in tests: title items, buttons, chapters, titles and pages.
#pragma once

#include "AuthoringDoubles.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuItem.h"

#include <initializer_list>
#include <memory>

namespace disc {

// A title slot: a frame item that leads to itself, as the application's title items do.
inline std::shared_ptr<DVDMenuItem> titleItem(const QRectF& frame = QRectF(50, 50, 160, 120))
{
    auto item = std::make_shared<DVDMenuItem>();
    auto frameResource = std::make_shared<DVDLibraryFrameResource>();
    frameResource->setName(QStringLiteral("01"));
    frameResource->setFrame(QStringLiteral("frames/01-frame.png"));
    frameResource->setMask(QStringLiteral("frames/01-mask.png"));
    item->setFrameResource(frameResource);
    item->setFrame(frame);
    // The self jump marks a title slot. Which title its button plays comes from the chapter that
    // lists the item among its leading elements. In DiscProofTests.cpp an unlisted item gets a
    // button that only shows its page again.
    item->setJump(item);
    return item;
}

// No jump is set here. The arrow buttons get theirs from updateDVDMenuJump, once the library holds
// its pages.
inline std::shared_ptr<DVDMenuItem> button(const QString& name, const QRectF& frame = QRectF(500, 20, 80, 50))
{
    auto item = std::make_shared<DVDMenuItem>();
    auto resource = std::make_shared<DVDLibraryButtonResource>();
    resource->setName(name);
    resource->setPath(QStringLiteral("buttons/%1.png").arg(name));
    item->setButtonResource(resource);
    item->setFrame(frame);
    return item;
}

// With no resource and no jump, this item takes up a place in the page but does not count as a
// button.
inline std::shared_ptr<DVDMenuItem> staticText()
{
    auto item = std::make_shared<DVDMenuItem>();
    item->setFrame(QRectF(10, 400, 200, 40));
    return item;
}

// The seconds are the chapter's length, not its mark: lengths 1.0, 0.1 and 1.0 start at 0, 1.0 and
// 1.1 s.
inline std::shared_ptr<ChapterDouble> chapter(double seconds, std::initializer_list<pf::ObjectRef> leading = {})
{
    auto c = std::make_shared<ChapterDouble>();
    c->seconds = seconds;
    c->leadingElements = leading;
    return c;
}

inline std::shared_ptr<TitleDouble> title(std::initializer_list<pf::ObjectRef> chapters, bool warning = false)
{
    auto t = std::make_shared<TitleDouble>();
    t->chapterList = chapters;
    t->warning = warning;
    return t;
}

inline std::shared_ptr<DVDMenu> page(std::initializer_list<pf::ObjectRef> items, const pf::ObjectRef& parent = {})
{
    auto m = std::make_shared<DVDMenu>();
    // Item frames count y from the bottom of this 480 high page: a frame at y 240 and 180 high has
    // its top edge at 480 - 240 - 180 = 60.
    m->setMenuSize(QSizeF(640, 480));
    m->setDuration(15);
    m->setItems(items);
    m->setParent(parent);
    return m;
}

} // namespace disc

// Every test that builds discs calls these unqualified.
using disc::button;
using disc::chapter;
using disc::page;
using disc::staticText;
using disc::title;
using disc::titleItem;

/*
 * Reads the menu template folder into lists of buttons, frames, backgrounds and menus, and serves
 * these lists and their pictures. share() creates and loads one instance on first use. Menus are
 * loaded last, because their items look up frames, buttons and backgrounds in the lists already
 * stored. The list getters and setters work under one mutex; a getter returns a copy of the list,
 * but the resources in it are shared with other callers. Unreadable menu files and names that
 * match nothing are logged, and loading goes on.
 */
#include "DVDLibrary/DVDLibraryResource.h"

#include "Core/Application.h"
#include "Core/GeometryText.h"
#include "Core/PropertyList.h"
#include "DVDLibrary/DLLog.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"
#include "DVDLibrary/DVDMenuItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <cstdlib>

namespace {

bool readDictionary(const QString& path, pf::ValueDictionary& out)
{
    bool ok = false;
    out = pf::readPropertyListDictionary(path, &ok);
    return ok;
}

QStringList sortedEntries(const QString& folder)
{
    QDir dir(folder);
    // A missing subfolder counts as empty, so loading goes on with the other kinds of resource.
    if (!dir.exists())
        return {};
    // Hidden files and subfolders are listed too, so callers that do not filter make a resource of
    // each of them.
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Plain case-sensitive order, as the templates are named for it.
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return entries;
}

// A missing key gives an empty string. The loader relies on this to tell a resource that was not
// named, which is fine, from a named one that was not found, which it logs.
QString stringFor(const pf::ValueDictionary& dict, const char* key)
{
    auto it = dict.find(QString::fromLatin1(key));
    return it == dict.end() ? QString() : it->second.toString();
}

} // namespace

DVDLibraryResource::DVDLibraryResource() = default;
DVDLibraryResource::~DVDLibraryResource() = default;

std::shared_ptr<DVDLibraryResource> DVDLibraryResource::share()
{
    // The static is initialized once even if several threads arrive together, and load() finishes
    // before any of them gets the pointer. Nothing reached from load() may call share(), as that
    // would re-enter this initializer.
    static const std::shared_ptr<DVDLibraryResource> shared = [] {
        auto library = std::make_shared<DVDLibraryResource>();
        library->load();
        return library;
    }();
    return shared;
}

QString DVDLibraryResource::resourcePath() const
{
    return pf::Application::resourcesPath() + QStringLiteral("/menu_template.plugin");
}

void DVDLibraryResource::load()
{
    loadMenuResourceTemplate(resourcePath());
}

void DVDLibraryResource::loadMenuResourceTemplate(const QString& folder)
{
    // Only a warning: the subfolders then list as empty and all four lists end up empty.
    if (!QFileInfo(folder).isDir())
        qCWarning(lcSelvedan).noquote() << "no menu templates at" << folder;

    std::vector<std::shared_ptr<DVDLibraryButtonResource>> buttons;
    // Storing the empty list first drops the entries of an earlier load while the folder is read;
    // the full list is stored in one step afterwards. The other three kinds follow the same
    // pattern.
    setButtons(buttons);
    for (const QString& entry : sortedEntries(folder + QStringLiteral("/buttons"))) {
        auto button = std::make_shared<DVDLibraryButtonResource>();
        button->setPath(QStringLiteral("buttons/%1").arg(entry));
        button->setName(QFileInfo(entry).completeBaseName());
        buttons.push_back(button);
    }
    setButtons(buttons);

    std::vector<std::shared_ptr<DVDLibraryFrameResource>> frames;
    setFrames(frames);
    const QString framesFolder = folder + QStringLiteral("/frames");
    for (const QString& entry : sortedEntries(framesFolder)) {
        // Masks share this folder and are skipped here; each is reached through the name of its
        // frame.
        if (!entry.endsWith(QLatin1String("-frame.png")))
            continue;
        // The name ends at the first hyphen and both paths are rebuilt from it: "oak-frame.png"
        // gives "oak" and then "frames/oak-mask.png". A frame's name must therefore not contain a
        // hyphen itself.
        const QString name = entry.section(QLatin1Char('-'), 0, 0);
        auto frame = std::make_shared<DVDLibraryFrameResource>();
        frame->setName(name);
        frame->setFrame(QStringLiteral("frames/%1-frame.png").arg(name));
        frame->setMask(QStringLiteral("frames/%1-mask.png").arg(name));
        if (!QFileInfo::exists(folder + QLatin1Char('/') + frame->frame()) || !QFileInfo::exists(folder + QLatin1Char('/') + frame->mask()))
            qCWarning(lcSelvedan).noquote() << "frame" << name << "lacks its picture or its mask in" << framesFolder;
        // The frame is kept even after the warning above, so it can still be found by key, and
        // reading the missing picture gives a null image.
        frames.push_back(frame);
    }
    setFrames(frames);

    std::vector<std::shared_ptr<DVDMenuBackgroundResource>> backgrounds;
    setBackgrounds(backgrounds);
    for (const QString& entry : sortedEntries(folder + QStringLiteral("/backgrounds"))) {
        auto background = std::make_shared<DVDMenuBackgroundResource>();
        background->setIsResource(true);
        background->setName(QFileInfo(entry).completeBaseName());
        background->setPath(QStringLiteral("backgrounds/%1").arg(entry));
        backgrounds.push_back(background);
    }
    setBackgrounds(backgrounds);

    std::vector<std::shared_ptr<DVDMenu>> menus;
    setMenus(menus);
    const QString menusFolder = folder + QStringLiteral("/menus");
    for (const QString& entry : sortedEntries(menusFolder)) {
        auto menu = std::make_shared<DVDMenu>();
        menu->setBackgroundImageDrawMode(1);
        // Drops the suffix and then the last two characters, so "Blue01.plist" becomes "Blue". A
        // base name of one or two characters stays whole, as cutting it would leave nothing.
        QString name = QFileInfo(entry).completeBaseName();
        if (name.size() > 2)
            name.chop(2);
        menu->setName(name);
        // Added before its file is read, so a menu whose file cannot be read stays in the list
        // with its name and draw mode.
        menus.push_back(menu);

        pf::ValueDictionary dict;
        if (!readDictionary(QStringLiteral("%1/%2").arg(menusFolder, entry), dict)) {
            qCWarning(lcSelvedan).noquote() << "template menu" << entry << "is not a readable property list; it stays empty";
            continue;
        }
        menu->setMenuSizeObject(stringFor(dict, "menuSize"));
        menu->setBackgroundImageRectObject(stringFor(dict, "backgroundImageRect"));
        const QString bgName = stringFor(dict, "bgName");
        // The lookup searches the stored list, so setBackgrounds() must have run with the full
        // list by now. The same holds for the frames and buttons of the items below.
        menu->setBackgroundResource(backgroundResourceForPath(bgName));
        if (!bgName.isEmpty() && !menu->backgroundResource())
            qCWarning(lcSelvedan).noquote() << "template menu" << entry << "names the missing background" << bgName;

        std::vector<pf::ObjectRef> items;
        auto itemsIt = dict.find(QStringLiteral("items"));
        // A named empty array, so that the reference below has something lasting to refer to when
        // the file has no items.
        const pf::ValueArray noItems;
        const pf::ValueArray& itemDicts = itemsIt == dict.end() ? noItems : itemsIt->second.toArray();
        for (const pf::Value& v : itemDicts) {
            bool ok = false;
            const pf::ValueDictionary& info = v.toDictionary(&ok);
            if (!ok) {
                qCWarning(lcSelvedan).noquote() << "template menu" << entry << "holds an item that is not a dictionary";
                continue;
            }
            auto item = std::make_shared<DVDMenuItem>();
            item->setFrame(pf::rectFromString(stringFor(info, "frame")));
            if (auto r = info.find(QStringLiteral("rotation")); r != info.end())
                item->setRotation(r->second.toDouble());
            if (auto l = info.find(QStringLiteral("level")); l != info.end())
                item->setLevel(int32_t(l->second.toInt64()));
            // Applied after "level" and so overrides it: an item with level 3 and itemBehind true
            // ends at -100.
            if (auto b = info.find(QStringLiteral("itemBehind")); b != info.end() && b->second.toBool())
                item->setLevel(-100);
            const QString frameName = stringFor(info, "frameName");
            item->setFrameResource(frameResourceForPath(frameName));
            if (!frameName.isEmpty() && !item->frameResource())
                qCWarning(lcSelvedan).noquote() << "template menu" << entry << "names the missing frame" << frameName;
            const QString buttonName = stringFor(info, "buttonName");
            item->setButtonResource(buttonResourceForPath(buttonName));
            if (!buttonName.isEmpty() && !item->buttonResource())
                qCWarning(lcSelvedan).noquote() << "template menu" << entry << "names the missing button" << buttonName;
            if (auto t = info.find(QStringLiteral("textInfo")); t != info.end())
                loadMenuTextItem(item, t->second);
            items.push_back(item);
        }
        menu->setItems(items);
    }
    setMenus(menus);
}

std::vector<std::shared_ptr<DVDLibraryButtonResource>> DVDLibraryResource::buttons() const
{
    std::lock_guard lock(m_mutex);
    return m_buttons;
}

void DVDLibraryResource::setButtons(std::vector<std::shared_ptr<DVDLibraryButtonResource>> buttons)
{
    std::lock_guard lock(m_mutex);
    m_buttons = std::move(buttons);
}

std::vector<std::shared_ptr<DVDLibraryFrameResource>> DVDLibraryResource::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void DVDLibraryResource::setFrames(std::vector<std::shared_ptr<DVDLibraryFrameResource>> frames)
{
    std::lock_guard lock(m_mutex);
    m_frames = std::move(frames);
}

std::vector<std::shared_ptr<DVDMenuBackgroundResource>> DVDLibraryResource::backgrounds() const
{
    std::lock_guard lock(m_mutex);
    return m_backgrounds;
}

void DVDLibraryResource::setBackgrounds(std::vector<std::shared_ptr<DVDMenuBackgroundResource>> backgrounds)
{
    std::lock_guard lock(m_mutex);
    m_backgrounds = std::move(backgrounds);
}

std::vector<std::shared_ptr<DVDMenu>> DVDLibraryResource::menus() const
{
    std::lock_guard lock(m_mutex);
    return m_menus;
}

void DVDLibraryResource::setMenus(std::vector<std::shared_ptr<DVDMenu>> menus)
{
    std::lock_guard lock(m_mutex);
    m_menus = std::move(menus);
}

std::shared_ptr<DVDLibraryFrameResource> DVDLibraryResource::frameResourceForPath(const QString& key) const
{
    // frames() returns a copy, so the search runs without holding m_mutex. The two lookups below
    // do the same.
    return findResource(key, frames());
}

std::shared_ptr<DVDLibraryButtonResource> DVDLibraryResource::buttonResourceForPath(const QString& key) const
{
    return findResource(key, buttons());
}

std::shared_ptr<DVDMenuBackgroundResource> DVDLibraryResource::backgroundResourceForPath(const QString& key) const
{
    return findResource(key, backgrounds());
}

QImage DVDLibraryResource::imageWithName(const QString& relativePath) const
{
    // An empty path would name the template folder itself; it gives a null image without a
    // warning.
    if (relativePath.isEmpty())
        return {};
    const QString path = resourcePath() + QLatin1Char('/') + relativePath;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcSelvedan).noquote() << "cannot read the template picture" << path << ":" << reader.errorString();
    // Null after a failed read. DVDLibraryFrameResource takes null as "not read yet" and will ask
    // again, which logs the warning again.
    return image;
}

pf::Value DVDLibraryResource::menuTextItemInfo(const std::shared_ptr<DVDMenuItem>&) const
{
    return {};
}

void DVDLibraryResource::loadMenuTextItem(const std::shared_ptr<DVDMenuItem>&, const pf::Value&) {}

std::shared_ptr<DVDMenu> DVDLibraryResource::defaultMenu() const
{
    const auto all = menus();
    // Also keeps the remainder below from dividing by zero.
    if (all.empty())
        return {};
    // Size and index refer to the same local copy, so a list replaced meanwhile cannot put the
    // index out of range. With five menus, a random value of 17 picks index 2.
    return all[size_t(random()) % all.size()];
}

std::shared_ptr<DVDMenu> DVDLibraryResource::dvdMenuForIdentifier(const QString& identifier) const
{
    const auto all = menus();
    // Searches from the back, so of several menus with the same identifier the last one loaded is
    // returned.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->identifier() == identifier)
            return *it;
    return {};
}

float DVDLibraryResource::scalePoint(float value, float with)
{
    // Halves round away from zero: 5 scaled by 0.5 is 2.5 and gives 3, and -5 gives -3.
    return std::round(value * with);
}

/*
 * Checks how a template folder on disk becomes sorted lists of buttons, frames, backgrounds and
 * menus, how menus are tied to those resources by name, and what a background keeps when it is
 * archived. Two tests build a throwaway folder with TemplateFolder, fill it with tiny pictures and
 * then load it or resolve paths against it. The lookup test works on objects in memory alone. The
 * last test reads the folder under the normal resources path, so it must run while no
 * TemplateFolder is alive. Where diagnostics matter, the message log is created before loading so
 * that it can catch them.
 */
#include "TemplateFolder.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"
#include "DVDLibrary/DVDMenuItem.h"
#include "support/MessageLog.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Each item covers one case: a frame whose level 3 competes with itemBehind, a button with a
// negative level of its own, and an item whose button and frame names match nothing in the folder.
const QByteArray kWeddingMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>menuSize</key><string>{854, 480}</string>
  <key>backgroundImageRect</key><string>{{0, 0}, {854, 480}}</string>
  <key>bgName</key><string>AColor_01</string>
  <key>items</key>
  <array>
    <dict>
      <key>frame</key><string>{{60, 200}, {240, 180}}</string>
      <key>rotation</key><real>-4.5</real>
      <key>level</key><integer>3</integer>
      <key>itemBehind</key><true/>
      <key>frameName</key><string>01</string>
    </dict>
    <dict>
      <key>frame</key><string>{{700, 30}, {80, 50}}</string>
      <key>level</key><integer>-2</integer>
      <key>buttonName</key><string>round-play</string>
    </dict>
    <dict>
      <key>frame</key><string>{{10, 10}, {80, 50}}</string>
      <key>buttonName</key><string>missing-next</string>
      <key>frameName</key><string>Silver</string>
    </dict>
  </array>
</dict>
</plist>
)";

} // namespace

TEST(TemplateLibrary, LoadsTheFolderLayout)
{
    TemplateFolder folder;
    // The three button names differ in the case of their first letter, so a case-insensitive sort
    // would put the next button first and fail the order checks below.
    folder.writeImage(QStringLiteral("buttons/round-play.png"), TemplateFolder::solid(80, 50, Qt::red));
    folder.writeImage(QStringLiteral("buttons/round-next.png"), TemplateFolder::solid(80, 50, Qt::green));
    folder.writeImage(QStringLiteral("buttons/Round-pre.png"), TemplateFolder::solid(80, 50, Qt::blue));
    folder.writeImage(QStringLiteral("frames/01-frame.png"), TemplateFolder::border(64, 48, 4, Qt::white));
    folder.writeImage(QStringLiteral("frames/01-mask.png"), TemplateFolder::solid(64, 48, Qt::transparent));
    folder.writeText(QStringLiteral("frames/notes.txt"), "not a frame");
    // The extra "-1" matters: the name is cut to "Gold" and the picture paths are built again from
    // that name. They then point to Gold-frame.png and Gold-mask.png, which are not in the folder,
    // so a diagnostic is expected.
    folder.writeImage(QStringLiteral("frames/Gold-1-frame.png"), TemplateFolder::border(64, 48, 4, Qt::yellow));
    folder.writeImage(QStringLiteral("backgrounds/AColor_01.png"), TemplateFolder::solid(8, 6, Qt::darkBlue));
    folder.writeImage(QStringLiteral("backgrounds/Dusk.png"), TemplateFolder::solid(8, 6, Qt::darkRed));
    folder.writeText(QStringLiteral("menus/Wedding-1.plist"), kWeddingMenu);
    folder.writeText(QStringLiteral("menus/ab.plist"), "<plist><dict><key>menuSize</key><string>{640, 480}</string></dict></plist>");
    // The text cannot be parsed, yet the file must still count as a menu, so three menus are
    // expected and not two.
    folder.writeText(QStringLiteral("menus/Broken-0.plist"), "this is not a property list");

    testsupport::MessageLog log;
    DVDLibraryResource library;
    library.loadMenuResourceTemplate(folder.path());

    const auto buttons = library.buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->name(), "Round-pre") << "case-sensitive order: capitals first";
    EXPECT_EQ(buttons[1]->path(), "buttons/round-next.png");
    EXPECT_EQ(buttons[2]->name(), "round-play");
    // The colour shows that the relative path was resolved against this folder and the right file
    // was read. PNG keeps colours exactly, so no tolerance is needed.
    EXPECT_EQ(buttons[2]->image().pixelColor(1, 1), QColor(Qt::red));

    const auto frames = library.frames();
    ASSERT_EQ(frames.size(), 2u) << "notes.txt and the masks make no frames";
    EXPECT_EQ(frames[0]->name(), "01");
    EXPECT_EQ(frames[1]->name(), "Gold") << "the name ends at the first dash";
    EXPECT_EQ(frames[1]->frame(), "frames/Gold-frame.png");
    EXPECT_EQ(frames[1]->mask(), "frames/Gold-mask.png");
    EXPECT_TRUE(log.contains(QStringLiteral("Gold"))) << "its pictures are missing";
    EXPECT_EQ(frames[0]->frameImage().size(), QSize(64, 48));

    const auto backgrounds = library.backgrounds();
    ASSERT_EQ(backgrounds.size(), 2u);
    EXPECT_EQ(backgrounds[0]->name(), "AColor_01");
    EXPECT_TRUE(backgrounds[0]->isResource());
    EXPECT_EQ(backgrounds[0]->path(), "backgrounds/AColor_01.png");

    const auto menus = library.menus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0]->name(), "Broken") << "a broken list still makes an (empty) menu";
    EXPECT_TRUE(menus[0]->items().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Broken-0.plist")));
    auto wedding = menus[1];
    // The name drops the "-1" of the file name, while the identifier below keeps the whole
    // "Wedding-1". Lookups by identifier therefore need the longer form.
    EXPECT_EQ(wedding->name(), "Wedding");
    EXPECT_EQ(wedding->menuSize(), QSizeF(854, 480));
    EXPECT_EQ(wedding->identifier(), "Wedding-1");
    // The property list has no key for the draw mode, so this value has to come from loading.
    EXPECT_EQ(wedding->backgroundImageDrawMode(), 1);
    EXPECT_EQ(wedding->backgroundImageRect(), QRectF(0, 0, 854, 480));
    // Shared pointers are compared here, so the menu must hold the very object from the library's
    // list and not an equal copy. The button and frame checks below work the same way.
    EXPECT_EQ(wedding->backgroundResource(), backgrounds[0]);
    ASSERT_EQ(wedding->items().size(), 3u);
    auto slot = std::dynamic_pointer_cast<DVDMenuItem>(wedding->items()[0]);
    EXPECT_EQ(slot->frame(), QRectF(60, 200, 240, 180));
    EXPECT_EQ(slot->rotation(), -4.5);
    // The list gives level 3, but the true itemBehind flag replaces it with -100. The next item
    // has no such flag and keeps its -2.
    EXPECT_EQ(slot->level(), -100) << "itemBehind wins over level";
    EXPECT_EQ(slot->frameResource(), frames[0]);
    auto play = std::dynamic_pointer_cast<DVDMenuItem>(wedding->items()[1]);
    EXPECT_EQ(play->level(), -2);
    EXPECT_EQ(play->buttonResource(), buttons[2]);
    // An item with unknown names stays in the menu with null resources. Each of the two names must
    // turn up in the log, so neither failure hides the other.
    auto dangling = std::dynamic_pointer_cast<DVDMenuItem>(wedding->items()[2]);
    EXPECT_EQ(dangling->buttonResource(), nullptr);
    EXPECT_EQ(dangling->frameResource(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("missing-next")));
    EXPECT_TRUE(log.contains(QStringLiteral("Silver")));
    EXPECT_EQ(menus[2]->name(), "ab") << "two characters are kept";
    EXPECT_EQ(menus[2]->menuSize(), QSizeF(640, 480));

    EXPECT_EQ(library.dvdMenuForIdentifier(QStringLiteral("Wedding-1")), wedding);
    EXPECT_NE(library.defaultMenu(), nullptr);

    // A missing folder gives empty lists and a diagnostic, no crash.
    library.loadMenuResourceTemplate(folder.path() + QStringLiteral("/nowhere"));
    // Loading again must replace the lists, not add to them: they held 3, 2, 2 and 3 entries
    // before this call.
    EXPECT_TRUE(library.buttons().empty() && library.frames().empty() && library.backgrounds().empty() && library.menus().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("nowhere")));
}

TEST(TemplateLibrary, FindsResourcesAndComparesThem)
{
    auto make = [](const QString& name, const QString& path) {
        auto b = std::make_shared<DVDLibraryButtonResource>();
        b->setName(name);
        b->setPath(path);
        return b;
    };
    auto first = make(QStringLiteral("a-play"), QStringLiteral("buttons/a-play.png"));
    // Both paths end in a-play.png but only the first object has the name a-play. That lets the
    // two lookups below tell a match by path from a match by name.
    auto second = make(QStringLiteral("other"), QStringLiteral("buttons/b/a-play.png"));
    const std::vector<std::shared_ptr<DVDLibraryButtonResource>> list{first, second};
    EXPECT_EQ(DVDLibraryResource::findResource(QStringLiteral("a-play.png"), list), second) << "the later match";
    EXPECT_EQ(DVDLibraryResource::findResource(QStringLiteral("a-play"), list), first) << "by name";
    // A null name must match nothing, although every string could be said to end with an empty
    // one. An unknown name gives null as well.
    EXPECT_EQ(DVDLibraryResource::findResource(QString(), list), nullptr);
    EXPECT_EQ(DVDLibraryResource::findResource(QStringLiteral("zzz"), list), nullptr);

    // A newly made object with the same name and path is equal, so the comparison goes by content
    // and not by address.
    EXPECT_TRUE(first->isEqualToResource(make(QStringLiteral("a-play"), QStringLiteral("buttons/a-play.png"))));
    EXPECT_FALSE(first->isEqualToResource(second));
    auto frame = std::make_shared<DVDLibraryFrameResource>();
    // The frame gets the same path text as the button, so only the kind of resource can make them
    // differ. The comparison is tried from both sides because each class may answer for itself.
    frame->setFrame(QStringLiteral("buttons/a-play.png"));
    EXPECT_FALSE(frame->isEqualToResource(first)) << "a frame is never equal to a button";
    EXPECT_FALSE(first->isEqualToResource(frame));
    auto frame2 = std::make_shared<DVDLibraryFrameResource>();
    frame2->setFrame(QStringLiteral("buttons/a-play.png"));
    EXPECT_TRUE(frame->isEqualToResource(frame2));
    // The plain product is 7.5, so the result must be a whole number. This one value does not tell
    // rounding to nearest from rounding up.
    EXPECT_EQ(DVDLibraryResource::scalePoint(2.5f, 3.0f), 8.0f);
}

TEST(TemplateLibrary, UserBackgroundCarriesItsPictureTemplateBackgroundIsReadAgain)
{
    TemplateFolder folder;
    // The ".." step puts the picture beside the template folder, still inside the temporary
    // directory. It is thus a user file and not a template resource, and fullPath() must return
    // this spelling unchanged.
    const QString userFile = folder.path() + QStringLiteral("/../holiday.png");
    ASSERT_TRUE(TemplateFolder::solid(32, 24, QColor(200, 40, 40)).save(userFile, "PNG"));
    auto user = DVDMenuBackgroundResource::resourceWithPath(userFile);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->isResource());
    EXPECT_EQ(user->fullPath(), userFile);
    EXPECT_TRUE(user->name().isEmpty());
    EXPECT_EQ(DVDMenuBackgroundResource::resourceWithPath(folder.path() + QStringLiteral("/nothing.png")), nullptr);

    folder.writeImage(QStringLiteral("backgrounds/Night.png"), TemplateFolder::solid(8, 6, Qt::darkBlue));
    auto tmpl = std::make_shared<DVDMenuBackgroundResource>();
    // The path is relative to the template folder and is resolved through the resources path, so
    // the TemplateFolder object must stay alive for the reads below.
    tmpl->setIsResource(true);
    tmpl->setName(QStringLiteral("Night"));
    tmpl->setPath(QStringLiteral("backgrounds/Night.png"));

    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(pf::ValueArray{pf::Value(user), pf::Value(tmpl)}), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // The file goes away before unarchiving, so the user picture can only come from the archive
    // data.
    ASSERT_TRUE(QFile::remove(userFile));
    const pf::Value back = pf::KeyedUnarchiver::unarchivedValue(data, &error);
    const auto& array = back.toArray();
    ASSERT_EQ(array.size(), 2u) << error.toStdString();
    auto backUser = array[0].toObject<DVDMenuBackgroundResource>();
    auto backTemplate = array[1].toObject<DVDMenuBackgroundResource>();
    ASSERT_TRUE(backUser && backTemplate);
    EXPECT_EQ(backUser->backgroundImage().size(), QSize(32, 24)) << "the picture travels inside the archive";
    // The tolerance leaves room for a lossy picture format inside the archive: red values from 188
    // to 212 pass.
    EXPECT_NEAR(backUser->backgroundImage().pixelColor(16, 12).red(), 200, 12);
    // The template background holds no picture of its own after unarchiving. The call to
    // backgroundImage() below has to fetch it from the folder.
    EXPECT_TRUE(backTemplate->image().isNull());
    EXPECT_EQ(backTemplate->backgroundImage().pixelColor(1, 1), QColor(Qt::darkBlue));
    // Overwriting the file under the same path would go unnoticed if the first read had been
    // cached.
    folder.writeImage(QStringLiteral("backgrounds/Night.png"), TemplateFolder::solid(8, 6, Qt::darkGreen));
    EXPECT_EQ(backTemplate->backgroundImage().pixelColor(1, 1), QColor(Qt::darkGreen)) << "read again on every call";
}

// The library we ship: what the application asks for by name, a real choice besides, and
// pictures that read.
TEST(TemplateLibrary, ShippedTemplatesHoldWhatTheApplicationNeeds)
{
    // No TemplateFolder is alive here, so this is the application's own resources path.
    const QString folder = pf::Application::resourcesPath() + QStringLiteral("/menu_template.plugin");
    ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    testsupport::MessageLog log;
    DVDLibraryResource library;
    library.loadMenuResourceTemplate(folder);

    QSet<QString> styles;
    int play = 0, pre = 0, next = 0;
    for (const auto& b : library.buttons()) {
        const QString name = b->name();
        // A bool adds 0 or 1, so each counter ends up as the number of names with that ending.
        play += name.endsWith(QLatin1String("play"));
        pre += name.endsWith(QLatin1String("pre"));
        next += name.endsWith(QLatin1String("next"));
        // The style is the part before the first dash, so "round-play" and "round-next" both add
        // "round" and count once.
        styles.insert(name.section(QLatin1Char('-'), 0, 0));
        // The file is read directly from its path, so a picture that is absent or cannot be
        // decoded is caught here by name.
        EXPECT_FALSE(QImageReader(folder + QLatin1Char('/') + b->path()).read().isNull()) << b->path().toStdString();
    }
    EXPECT_GE(styles.size(), 4);
    EXPECT_GE(play, 4);
    EXPECT_GE(pre, 4);
    EXPECT_GE(next, 4);

    ASSERT_GE(library.frames().size(), 8u);
    EXPECT_NE(library.frameResourceForPath(QStringLiteral("01")), nullptr);
    for (const auto& f : library.frames()) {
        // A dash left in a name would mean it was not cut at the first one.
        EXPECT_FALSE(f->name().contains(QLatin1Char('-')));
        const QImage frame = QImageReader(folder + QLatin1Char('/') + f->frame()).read();
        const QImage mask = QImageReader(folder + QLatin1Char('/') + f->mask()).read();
        // This one is an assertion because the checks below read pixels, which needs images that
        // really loaded.
        ASSERT_FALSE(frame.isNull() || mask.isNull()) << f->name().toStdString();
        EXPECT_TRUE(frame.hasAlphaChannel() && mask.hasAlphaChannel());
        // The frame leaves its middle open for the picture; the mask keeps it.
        EXPECT_LT(frame.pixelColor(frame.width() / 2, frame.height() / 2).alpha(), 10) << f->name().toStdString();
        // Alpha runs from 0 to 255, so a limit of 10 allows a faint trace in the middle but
        // nothing visible.
        EXPECT_LT(mask.pixelColor(mask.width() / 2, mask.height() / 2).alpha(), 10) << f->name().toStdString();
    }

    ASSERT_GE(library.backgrounds().size(), 16u);
    EXPECT_NE(library.backgroundResourceForPath(QStringLiteral("AColor_01")), nullptr);
    for (const auto& bg : library.backgrounds())
        EXPECT_FALSE(QImageReader(folder + QLatin1Char('/') + bg->path()).read().isNull()) << bg->path().toStdString();

    const auto menus = library.menus();
    ASSERT_GE(menus.size(), 2u);
    // These flags gather over all menus, so one menu of each size is enough and their order does
    // not matter.
    bool narrow = false, wide = false;
    for (const auto& m : menus) {
        narrow = narrow || m->menuSize() == QSizeF(640, 480);
        wide = wide || m->menuSize() == QSizeF(854, 480);
        EXPECT_NE(m->backgroundResource(), nullptr) << m->identifier().toStdString();
        EXPECT_FALSE(m->items().empty());
        for (const auto& item : m->items()) {
            auto i = std::dynamic_pointer_cast<DVDMenuItem>(item);
            // An item passes with either kind of resource. One whose only name was not found has
            // neither and fails.
            EXPECT_TRUE(i->buttonResource() || i->frameResource()) << "every named resource is found";
        }
    }
    EXPECT_TRUE(narrow && wide);
    // The search is by plain text over everything logged since the log was made, so any message
    // containing this word fails the test, whatever its subject.
    EXPECT_FALSE(log.contains(QStringLiteral("missing"))) << "the shipped templates name nothing missing";
}

// The application delegate's menus, help commands and default page slideshows.
#include "AppDelegate.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/FileLogger.h"
#include "KZ/Model/Transition/TransitionManager.h"

#include "support/MessageLog.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exercises the delegate inside the test process, on menus built by hand or by makeMainMenu(), and
// on a disc model with two pages. Menu items are recognised by the action string attached to them
// rather than by title, and the helpers here build, list and search menus on that basis. Opening
// addresses and revealing the log are diverted to recorders that append to two global lists. A
// test using one clears the list, installs the recorder, acts, and passes nullptr to take it out
// again before it looks at the result.
QMenu* submenu(QMenu* parent, const QString& title)
{
    auto* menu = new QMenu(title, parent);
    parent->addMenu(menu);
    return menu;
}

// The action string is attached apart from the visible title, because holderOf() and the
// delegate's own search go by the action.
QAction* item(QMenu* menu, const QString& title, const QString& action)
{
    QAction* added = menu->addAction(title);
    AppDelegate::setActionOf(added, action);
    return added;
}

// Separators are listed as "-", so a comparison covers the grouping of the items as well as their
// order.
QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// The menu holding the action's item, searched everywhere below the root.
const QMenu* holderOf(const QMenu* root, const QString& action)
{
    for (QAction* entry : root->actions()) {
        // An entry is tested before its submenu, and the answer is the menu directly containing
        // the entry, not the entry itself.
        if (AppDelegate::actionOf(entry) == action)
            return root;
        if (entry->menu())
            if (const QMenu* inner = holderOf(entry->menu(), action))
                return inner;
    }
    // A null answer lets the caller's loop go on with its next entry; from the outermost call it
    // means that no item has the action.
    return nullptr;
}

// The recorders are free functions with no object to write to, so they collect in globals, which
// outlive a test and must be cleared before use.
QList<QUrl> g_opened;
QStringList g_revealed;

bool recordReveal(const QString& path)
{
    g_revealed.append(path);
    return true;
}

bool recordUrl(const QUrl& url)
{
    g_opened.append(url);
    return true;
}

} // namespace

TEST(AppShell, ApplicationMenuTakesTheApplicationsNameAndOtherItemsKeepTheirs)
{
    auto delegate = std::make_shared<AppDelegate>();
    auto menu = AppDelegate::makeMainMenu();
    QMenu* application = menu->actions().value(0)->menu();
    ASSERT_TRUE(application);
    // A wrong title is put in first, so the test sees setupApp() write the whole title: "About
    // Something Else" has to become "About " and the display name.
    application->actions().value(0)->setText(QStringLiteral("About Something Else"));
    // Added behind Quit with a title that holds no application name; it must come through with its
    // text and place unchanged.
    item(application, QStringLiteral("Preferences…"), QStringLiteral("showPreferences:"));
    // The delegate takes over the menu here, so the checks below reach it through mainMenu().
    delegate->setMainMenu(std::move(menu));
    delegate->setupApp();

    const QString name = QGuiApplication::applicationDisplayName();
    EXPECT_EQ(titles(delegate->mainMenu()->actions().value(0)->menu()),
        (QStringList { QStringLiteral("About ") + name, QStringLiteral("-"), QStringLiteral("Hide ") + name,
            QStringLiteral("-"), QStringLiteral("Quit ") + name, QStringLiteral("Preferences…") }));
}

TEST(AppShell, ShowLogFileGoesAfterTheFirstSupportItemFoundDepthFirst)
{
    const struct {
        const char* name;
        // A builder rather than a finished menu, because the delegate takes ownership of what it
        // is given.
        std::function<std::unique_ptr<QMenu>()> build;
        // The menu's title and its items after set-up; empty when the item goes nowhere.
        QString holder;
        QStringList items;
    } cases[] = {
        { "the application's own menus", [] { return AppDelegate::makeMainMenu(); }, QStringLiteral("&Help"), {} },
        { "two support items, the first in a submenu that comes before the other",
            [] {
                auto root = std::make_unique<QMenu>();
                QMenu* help = submenu(root.get(), QStringLiteral("Help"));
                // More is added to Help before Support, so a depth-first search meets Forum first.
                // Tips stands behind Forum to show that the log item goes directly after the
                // match, not to the end of the menu.
                QMenu* more = submenu(help, QStringLiteral("More"));
                item(more, QStringLiteral("Forum"), QStringLiteral("support:"));
                item(more, QStringLiteral("Tips"), QStringLiteral("tips:"));
                item(help, QStringLiteral("Support"), QStringLiteral("support:"));
                return root;
            },
            QStringLiteral("More"),
            { QStringLiteral("Forum"), QStringLiteral("Show Log File"), QStringLiteral("Tips") } },
        { "an item's own submenu is searched before the item",
            [] {
                auto root = std::make_unique<QMenu>();
                QMenu* help = submenu(root.get(), QStringLiteral("Help"));
                QMenu* contact = submenu(help, QStringLiteral("Contact"));
                // The entry that opens Contact carries the support action too. If it were looked
                // at before its submenu, the log item would land in Help instead of behind Mail.
                AppDelegate::setActionOf(contact->menuAction(), QStringLiteral("support:"));
                item(contact, QStringLiteral("Mail"), QStringLiteral("support:"));
                return root;
            },
            QStringLiteral("Contact"), { QStringLiteral("Mail"), QStringLiteral("Show Log File") } },
        { "no support item",
            [] {
                auto root = std::make_unique<QMenu>();
                item(submenu(root.get(), QStringLiteral("Help")), QStringLiteral("Guide"), QStringLiteral("help:"));
                return root;
            },
            {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<AppDelegate>();
        delegate->setMainMenu(c.build());
        delegate->setupSupportMenu();

        const QMenu* holder = holderOf(delegate->mainMenu(), QStringLiteral("showLoggerFile"));
        // An empty holder marks the case without a support item, where set-up must add nothing.
        if (c.holder.isEmpty()) {
            EXPECT_EQ(holder, nullptr);
            continue;
        }
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->title(), c.holder);
        const QStringList items = titles(holder);
        if (!c.items.isEmpty()) {
            EXPECT_EQ(items, c.items);
        } else {
            // For the application's own menu only the neighbour of Support is checked, so other
            // Help items may change without breaking this test.
            const qsizetype support = items.indexOf(QStringLiteral("Support"));
            ASSERT_GE(support, 0);
            // value() answers an empty string past the end, so a missing log item fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(items.value(support + 1), QStringLiteral("Show Log File"));
        }
        QAction* logItem = AppDelegate::findMenu(delegate->mainMenu(), QStringLiteral("showLoggerFile"));
        ASSERT_NE(logItem, nullptr);
        EXPECT_TRUE(logItem->shortcut().isEmpty());
    }
}

TEST(AppShell, HelpOpensTheInstalledDocumentsAndTheAddressesAreSecure)
{
    g_opened.clear();
    AppDelegate::setUrlOpener(&recordUrl);
    auto delegate = std::make_shared<AppDelegate>();
    delegate->help();
    delegate->help2();
    delegate->support();
    // Taken out before the assertions: a failing ASSERT returns at once and would leave the
    // recorder installed for later tests.
    AppDelegate::setUrlOpener(nullptr);

    // Guards the indexing below; the entries follow the order of the calls, with help at 0, help2
    // at 1 and support at 2.
    ASSERT_EQ(g_opened.size(), 3);
    for (int n = 0; n < 2; ++n) {
        const QString document = AppDelegate::helpDocumentPath(
            QString::fromLatin1(n == 0 ? AppDelegate::kHelpDocument : AppDelegate::kHelpDocument2));
        ASSERT_FALSE(document.isEmpty());
        EXPECT_EQ(g_opened[n], QUrl::fromLocalFile(document)) << "the installed file, not a copy";
        QFile pdf(document);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // PDF files start with these five bytes; together with the size check this rules out an
        // empty or placeholder document.
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        EXPECT_GT(pdf.size(), 1000);
    }
    EXPECT_EQ(g_opened[2], AppDelegate::supportURL());
    EXPECT_EQ(AppDelegate::supportURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(AppDelegate::updateURL().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(AppDelegate::updateURL().path().startsWith(QStringLiteral("/update/")));
}

TEST(AppShell, PagesWithoutABackgroundSlideshowGetTheDefaultOneTurnedOff)
{
    auto delegate = std::make_shared<AppDelegate>();
    auto disc = std::make_shared<DVDResource>();
    auto bare = std::make_shared<DVDPage>();
    // The flag is on although the page has no drawer, so the check further down shows that it is
    // really switched off.
    bare->setUse_menu_drawer(true);
    auto dressed = std::make_shared<DVDPage>();
    auto own = std::make_shared<BackgroundRenderData>();
    // The name and the image duration differ from the defaults "Dissolve" and 3.0, so overwriting
    // this drawer would show at the end.
    own->setRenderName(QStringLiteral("Own"));
    own->setEveryImageDuration(7);
    own->setEveryRenderDuration(2);
    own->setUseRenderDurAsMenuDur(false);
    dressed->setMenu_drawer(own);
    dressed->setUse_menu_drawer(true);
    disc->setPageArray({ bare, dressed });
    delegate->setDvd(disc);

    delegate->b_initMenuDrawerInDvd();
    auto drawer = bare->menu_drawer();
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(bare->use_menu_drawer());
    // The default is whatever comes first in the resorted list; the next line pins which name that
    // is, so a changed order is noticed.
    EXPECT_EQ(drawer->renderName(), TransitionManager::manager()->allCompositionNamesResort().value(0));
    EXPECT_EQ(drawer->renderName(), QStringLiteral("Dissolve"));
    EXPECT_EQ(drawer->everyImageDuration(), 3.0);
    EXPECT_EQ(drawer->everyRenderDuration(), 0.8);
    EXPECT_TRUE(drawer->useRenderDurAsMenuDur());
    EXPECT_TRUE(drawer->imageItemArray().empty());

    // A second run keeps both drawers as they are.
    delegate->b_initMenuDrawerInDvd();
    // Compares the pointers: replacing the drawer with a new one of equal values would fail.
    EXPECT_EQ(bare->menu_drawer(), drawer);
    EXPECT_EQ(dressed->menu_drawer(), own);
    EXPECT_TRUE(dressed->use_menu_drawer());
    EXPECT_EQ(own->renderName(), QStringLiteral("Own"));
    EXPECT_EQ(own->everyImageDuration(), 7.0);
}

TEST(AppShell, ShowLogFileRevealsTheLogEvenWhenItIsAbsent)
{
    QTemporaryDir data;
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore below relies on that difference.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    g_revealed.clear();
    FileLogger::setRevealHandler(&recordReveal);

    auto delegate = std::make_shared<AppDelegate>();
    delegate->setMainMenu(AppDelegate::makeMainMenu());
    delegate->setupSupportMenu();
    QAction* item = AppDelegate::findMenu(delegate->mainMenu(), QStringLiteral("showLoggerFile"));
    ASSERT_NE(item, nullptr);
    const QString log = FileLogger::loggerPath();
    // Shows that the redirection took effect, so the absence check below is about the temporary
    // folder and not the user's real log.
    EXPECT_TRUE(log.startsWith(data.path()));
    EXPECT_TRUE(log.endsWith(QStringLiteral("/app.file.log")));
    ASSERT_FALSE(QFileInfo::exists(log));
    item->trigger();

    FileLogger::setRevealHandler(nullptr);
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    // The list must hold the path exactly once, so a second reveal from one trigger would fail as
    // well.
    EXPECT_EQ(g_revealed, QStringList { log });
}

// A menu action the delegate does not know is logged, not dropped in silence; the menu's own
// items are all known.
TEST(AppShell, AnUnknownMenuActionIsLogged)
{
    auto delegate = std::make_shared<AppDelegate>();
    {
        // The inner block keeps this expected warning apart from the second log, which must stay
        // free of such messages.
        testsupport::MessageLog log("plenwick.app", QtWarningMsg);
        EXPECT_FALSE(delegate->performAction(QStringLiteral("saveProjectAndCloseWindow")));
        EXPECT_TRUE(log.contains(QStringLiteral("no command for saveProjectAndCloseWindow"))) << log.text().toStdString();
    }
    g_opened.clear();
    AppDelegate::setUrlOpener(&recordUrl);
    delegate->setMainMenu(AppDelegate::makeMainMenu());
    testsupport::MessageLog log("plenwick.app", QtWarningMsg);
    // A std::function, since the lambda calls itself and a variable declared with auto cannot be
    // used in its own initialiser.
    std::function<void(QMenu*)> triggerAll = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            const QString action = AppDelegate::actionOf(item);
            // An entry with a submenu is descended into and not triggered; entries without an
            // action string, such as separators, are passed over.
            if (item->menu())
                triggerAll(item->menu());
            // Quitting and the about box are the application's, not this test's.
            else if (!action.isEmpty() && action != QLatin1String("terminate:")
                && action != QLatin1String("orderFrontStandardAboutPanel:"))
                item->trigger();
        }
    };
    triggerAll(delegate->mainMenu());
    AppDelegate::setUrlOpener(nullptr);
    EXPECT_FALSE(log.contains(QStringLiteral("no command for"))) << log.text().toStdString();
    // Proves that items were really triggered; with an empty menu the check above would pass
    // without testing anything.
    EXPECT_FALSE(g_opened.isEmpty());
}

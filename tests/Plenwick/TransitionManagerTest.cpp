// The lists of compositions of a resource bundle: what a scan finds and in which order, files
// that do not load, the preferred order of the pickers, and the shared transition list.
#include "KZ/Model/Transition/TransitionManager.h"
#include "KZ/Model/Transition/QuartzRenderManager.h"

#include "Core/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every file that add() writes without contents of its own holds this text, whatever the file is
// called. A Slide.qtz therefore describes a Dissolve, and the names the tests expect must come
// from the file names.
const QByteArray kDissolvePlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>Renderer</key><string>Transition</string>
<key>Parameters</key><dict><key>Effect</key><string>Dissolve</string></dict>
</dict></plist>
)";

// A bundle folder in a temporary folder, filled with files at relative paths.
class Bundle {
public:
    // The folder exists from the start, so a Bundle with nothing added stands for a bundle that is
    // present but empty.
    Bundle() { EXPECT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("TransQuartzs.bundle"))); }

    QString path() const { return m_dir.filePath(QStringLiteral("TransQuartzs.bundle")); }
    QString pathOf(const QString& subpath) const { return QDir(path()).filePath(subpath); }

    // Missing parent folders are made first, so a subpath may be of any depth. A failed ASSERT
    // here leaves add() alone and the calling test goes on. The file is closed as the function
    // returns, so its contents are on disk before a manager scans.
    void add(const QString& subpath, const QByteArray& contents = kDissolvePlist) const
    {
        const QString file = pathOf(subpath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

private:
    // The folder is deleted together with the Bundle, so the Bundle has to outlive the work of the
    // manager that reads it. The tests declare it before the manager for that reason.
    QTemporaryDir m_dir;
};

} // namespace

TEST(TransitionManager, ListsNamesInScanOrderAndPrefersTheDesignedOnes)
{
    // Folder names set the scan order: Slide, Dissolve, Spin.
    Bundle bundle;
    bundle.add(QStringLiteral("1 Slide/Slide.qtz"));
    bundle.add(QStringLiteral("2 Dissolve/Dissolve.qtz"));
    bundle.add(QStringLiteral("3 Spin/Spin.qtz"));
    // A plist beside the composition must not add a second Spin to the lists below.
    bundle.add(QStringLiteral("3 Spin/Spin.plist"), "<plist/>");

    TransitionManager manager(bundle.path());
    EXPECT_EQ(manager.quartzRenderResourceBundlePath(), bundle.path());
    const QStringList scanned { QStringLiteral("Slide"), QStringLiteral("Dissolve"), QStringLiteral("Spin") };
    EXPECT_EQ(manager.templateNames(), scanned);
    EXPECT_EQ(manager.allCompositionNames(), scanned);
    // Dissolve moves ahead of Slide although it was scanned after it. Spin is not among the
    // preferred names and follows them.
    EXPECT_EQ(manager.allCompositionNamesResort(),
        (QStringList { QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Spin") }));
    // The default comes from the scan order, not from the preferred order, which would give
    // Dissolve.
    EXPECT_EQ(manager.defaultCompositionName(), QStringLiteral("Slide"));
    ASSERT_TRUE(manager.defaultComposition());
    EXPECT_EQ(manager.defaultComposition(), manager.compositionForName(QStringLiteral("Slide")));

    EXPECT_EQ(manager.templates().size(), 3);
    const auto slide = manager.renderDictForName(QStringLiteral("Slide"));
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->path, bundle.pathOf(QStringLiteral("1 Slide/Slide.qtz")));
    ASSERT_TRUE(slide->obj);
    EXPECT_EQ(slide->obj->path(), slide->path);
    EXPECT_EQ(manager.allComposition().size(), 3u);
    EXPECT_FALSE(manager.renderDictForName(QStringLiteral("Swipe")));
    EXPECT_EQ(manager.compositionForName(QStringLiteral("Swipe")), nullptr);
    EXPECT_EQ(manager.compositionForName(QString()), nullptr);
}

TEST(TransitionManager, FindsCompositionsAtAnyDepthAndKeepsTheOnesThatDoNotLoad)
{
    Bundle bundle;
    bundle.add(QStringLiteral("Dissolve.qtz"));
    bundle.add(QStringLiteral("deep/er/still/Circle Open.qtz"));
    // The text breaks off after a key, with no value and no closing tags, so it cannot be parsed.
    bundle.add(QStringLiteral("Broken/Broken.qtz"), "<?xml version=\"1.0\"?><plist><dict><key>Renderer</key>");
    // This one is a well-formed plist. Only its Renderer value differs from the contents that
    // load, so it tests a refusal by value and not by syntax.
    bundle.add(QStringLiteral("Teapot/Teapot.qtz"),
        QByteArray(kDissolvePlist).replace("<string>Transition</string>", "<string>Teapot</string>"));
    bundle.add(QStringLiteral("Shouting/Shouting.QTZ"));
    bundle.add(QStringLiteral("Notes/readme.txt"), "not a composition");
    // A folder whose name ends in .qtz is listed like a file, but no composition comes of it.
    ASSERT_TRUE(QDir().mkpath(bundle.pathOf(QStringLiteral("Folder.qtz"))));

    TransitionManager manager(bundle.path());
    // Capitals sort before small letters here, so the path starting with "deep" comes after
    // "Teapot/Teapot.qtz". Ignoring case would put Circle Open second, right after Broken.
    // Shouting.QTZ is left out for its capital extension.
    EXPECT_EQ(manager.allCompositionNames(),
        (QStringList { QStringLiteral("Broken"), QStringLiteral("Dissolve"), QStringLiteral("Folder"),
            QStringLiteral("Teapot"), QStringLiteral("Circle Open") }))
        << "only the exact extension, in name order of the paths";
    EXPECT_TRUE(manager.compositionForName(QStringLiteral("Circle Open")));
    // An entry that failed to load keeps its name and path and has a null object, so a caller must
    // check obj as well as the entry itself.
    for (const QString& name : { QStringLiteral("Broken"), QStringLiteral("Teapot"), QStringLiteral("Folder") }) {
        SCOPED_TRACE(name.toStdString());
        const auto attrs = manager.renderDictForName(name);
        ASSERT_TRUE(attrs) << "listed with its name and path";
        EXPECT_EQ(attrs->obj, nullptr);
        EXPECT_TRUE(attrs->path.endsWith(name + QStringLiteral(".qtz")));
        EXPECT_EQ(manager.compositionForName(name), nullptr);
    }
    EXPECT_EQ(manager.allComposition().size(), 2u) << "the compositions that loaded";
    // Failing to load does not drop a name from the preferred order. Dissolve and Circle Open lead
    // as preferred names, and the three broken ones follow in scan order.
    EXPECT_EQ(manager.allCompositionNamesResort(),
        (QStringList { QStringLiteral("Dissolve"), QStringLiteral("Circle Open"), QStringLiteral("Broken"),
            QStringLiteral("Folder"), QStringLiteral("Teapot") }));
    // The first scanned name is the default even when it did not load. The default composition is
    // then null although a default name exists and other compositions loaded.
    EXPECT_EQ(manager.defaultCompositionName(), QStringLiteral("Broken"));
    EXPECT_EQ(manager.defaultComposition(), nullptr);
}

TEST(TransitionManager, ANameFoundTwiceIsListedTwiceAndTheLaterFileWins)
{
    Bundle bundle;
    bundle.add(QStringLiteral("a/Zoom.qtz"));
    bundle.add(QStringLiteral("b/Zoom.qtz"));
    bundle.add(QStringLiteral("c/Circle Close.qtz"));
    TransitionManager manager(bundle.path());
    // The list of names keeps one entry for each file found, three here, while templates() holds
    // one for each name, two here. The two sizes must not be taken as equal.
    EXPECT_EQ(manager.allCompositionNames(),
        (QStringList { QStringLiteral("Zoom"), QStringLiteral("Zoom"), QStringLiteral("Circle Close") }));
    EXPECT_EQ(manager.templates().size(), 2);
    // The scan reaches b/ after a/, and the later path replaces the earlier one under the same
    // name.
    EXPECT_EQ(manager.renderDictForName(QStringLiteral("Zoom"))->path, bundle.pathOf(QStringLiteral("b/Zoom.qtz")));
    EXPECT_EQ(
        manager.allCompositionNamesResort(), (QStringList { QStringLiteral("Circle Close"), QStringLiteral("Zoom") }))
        << "each name once";
}

TEST(TransitionManager, PreferredOrderPutsTheSevenFirstThenTheRestInScanOrder)
{
    Bundle bundle;
    const QStringList scanned { QStringLiteral("Wipe"), QStringLiteral("Circle Open"), QStringLiteral("Swipe2"),
        QStringLiteral("Zoom Dissolve"), QStringLiteral("Blinds"), QStringLiteral("Slide"), QStringLiteral("Swipe"),
        QStringLiteral("Circle Close"), QStringLiteral("Dissolve") };
    // The index as folder name makes the scan follow the list, 0/Wipe.qtz to 8/Dissolve.qtz. This
    // holds for single digits only: as text, "10/" would sort before "2/".
    for (int i = 0; i < scanned.size(); ++i)
        bundle.add(QStringLiteral("%1/%2.qtz").arg(i).arg(scanned[i]));
    TransitionManager manager(bundle.path());
    EXPECT_EQ(manager.allCompositionNames(), scanned);
    // The seven preferred names run from Dissolve to Circle Open, in an order unlike the scanned
    // one. Wipe and Blinds are left over and keep their scan order, 0 before 4.
    EXPECT_EQ(manager.allCompositionNamesResort(),
        (QStringList { QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Swipe"),
            QStringLiteral("Swipe2"), QStringLiteral("Zoom Dissolve"), QStringLiteral("Circle Close"),
            QStringLiteral("Circle Open"), QStringLiteral("Wipe"), QStringLiteral("Blinds") }));
    EXPECT_EQ(manager.defaultCompositionName(), QStringLiteral("Wipe")) << "the default is the first scanned";
}

TEST(TransitionManager, WithoutABundleEveryListIsEmpty)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("TransQuartzs.bundle")));
    // Opening for writing creates the file, so this path exists but is not a folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Bundle empty;
    for (const QString& path : { dir.filePath(QStringLiteral("missing.bundle")), file.fileName(), empty.path() }) {
        SCOPED_TRACE(path.toStdString());
        TransitionManager manager(path);
        EXPECT_TRUE(manager.allCompositionNames().isEmpty());
        EXPECT_TRUE(manager.allCompositionNamesResort().isEmpty());
        EXPECT_TRUE(manager.templates().isEmpty());
        EXPECT_TRUE(manager.allComposition().empty());
        // The name must be a null string. An isEmpty() check would also accept an empty string
        // that is not null.
        EXPECT_TRUE(manager.defaultCompositionName().isNull());
        EXPECT_EQ(manager.defaultComposition(), nullptr);
    }
}

TEST(TransitionManager, EachClassHasItsSharedListAndOnlyTheTransitionsNameABundle)
{
    auto transitions = TransitionManager::manager();
    ASSERT_TRUE(transitions);
    EXPECT_EQ(transitions, TransitionManager::manager());
    EXPECT_EQ(transitions->bundleResourceName(), QStringLiteral("TransQuartzs"));
    EXPECT_EQ(transitions->quartzRenderResourceBundlePath(),
        QDir(pf::Application::resourcesPath()).filePath(QStringLiteral("TransQuartzs.bundle")));

    auto base = QuartzRenderManager::manager();
    ASSERT_TRUE(base);
    EXPECT_EQ(base, QuartzRenderManager::manager());
    // The two shared lists are separate objects. The cast to the base class gives both pointers
    // one type for the comparison.
    EXPECT_NE(base.get(), static_cast<QuartzRenderManager*>(transitions.get()));
    EXPECT_TRUE(base->bundleResourceName().isEmpty());
    // Without a bundle name the path stays empty, instead of becoming the resources folder with a
    // bare ".bundle" added.
    EXPECT_TRUE(base->quartzRenderResourceBundlePath().isEmpty());
    EXPECT_TRUE(base->allCompositionNames().isEmpty());
    EXPECT_TRUE(QuartzRenderManager::quartzRenderResourceBundlePathFor(QString()).isEmpty());

    // The name ends at the last dot of the file name, so "v1.2.qtz" gives "v1.2", and the dot in
    // the folder "b.c" plays no part.
    EXPECT_EQ(QuartzRenderManager::quartzRenderNameForPath(QStringLiteral("/a/b.c/Zoom Dissolve.qtz")),
        QStringLiteral("Zoom Dissolve"));
    EXPECT_EQ(QuartzRenderManager::quartzRenderNameForPath(QStringLiteral("/a/v1.2.qtz")), QStringLiteral("v1.2"));
}

// The Debian package made from the build (`cpack -G DEB`), read back with dpkg-deb: what it
// installs and what it depends on.
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QString out;
    QString err;
    const int status = testsupport::runTool(program, arguments, &out, &err, folder);
    EXPECT_EQ(status, 0) << program.toStdString() << ": " << err.toStdString();
    return out;
}

// The run-time packages scripts/setup installs for the application.
QStringList runtimePackages()
{
    QFile setup(QStringLiteral(PLENWICK_SOURCE_DIR "/scripts/setup"));
    if (!setup.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(setup.readAll());
    const QRegularExpressionMatch list = QRegularExpression(QStringLiteral("RUNTIME_PACKAGES=\\(([^)]*)\\)")).match(text);
    QString names = list.captured(1);
    names.remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    return names.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

TEST(DebianPackage, InstallsTheApplicationUnderUsrAndDependsOnWhatSetupInstalls)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QStringList arguments { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out.path() };
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' debug programs take minutes to strip and scan for the libraries they link,
    // so a sanitizer build packages them as they are and checks everything but those libraries.
    constexpr bool linkedLibraries = false;
    arguments << QStringLiteral("-D") << QStringLiteral("CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF") << QStringLiteral("-D")
              << QStringLiteral("CPACK_STRIP_FILES=OFF") << QStringLiteral("-D")
              << QStringLiteral("CPACK_DEBIAN_COMPRESSION_TYPE=none");
#else
    constexpr bool linkedLibraries = true;
#endif
    run(QStringLiteral("cpack"), arguments, QStringLiteral(PLENWICK_BINARY_DIR));
    const QStringList packages = QDir(out.path()).entryList({ QStringLiteral("plenwick_*.deb") }, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << packages.join(QLatin1Char(' ')).toStdString();
    const QString deb = QDir(out.path()).filePath(packages[0]);

    // The files: the command, the program folder, the resources and the desktop's files.
    const QString contents = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    QStringList files;
    for (const QString& line : contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files << line.section(QLatin1String(" ./"), 1);
    auto has = [&](const QString& entry) { return files.contains(entry); };
    EXPECT_TRUE(has(QStringLiteral("usr/bin/plenwick -> ../lib/plenwick/Plenwick"))) << contents.toStdString();
    for (const char* file :
        { "usr/lib/plenwick/Plenwick", "usr/lib/plenwick/SamplePointsTask", "usr/lib/plenwick/QTMovieHelperTask",
            "usr/lib/plenwick/task_helper", "usr/lib/plenwick/libKorrafin.so", "usr/lib/plenwick/libSelvedan.so",
            "usr/lib/plenwick/libPlatformCore.so", "usr/share/plenwick/FormatInfo.plist",
            "usr/share/plenwick/Help/Plenwick Help.pdf", "usr/share/applications/plenwick.desktop",
            "usr/share/mime/packages/plenwick-project.xml", "usr/share/icons/hicolor/48x48/apps/plenwick.png" })
        EXPECT_TRUE(has(QString::fromLatin1(file))) << file;
    for (const char* folder : { "usr/share/plenwick/menu_template.plugin/", "usr/share/plenwick/Slideshows.plugin/",
             "usr/share/plenwick/TransQuartzs.bundle/", "usr/share/plenwick/Images/" })
        EXPECT_TRUE(has(QString::fromLatin1(folder))) << folder;
    // Nothing of the tests, benchmarks or build tools.
    for (const QString& file : files) {
        EXPECT_FALSE(file.contains(QLatin1String("Tests")) || file.contains(QLatin1String("standin"))
            || file.contains(QLatin1String("bench")) || file.contains(QLatin1String("probe"))
            || file.startsWith(QLatin1String("usr/include")))
            << file.toStdString();
    }

    // The dependencies: the run-time packages of scripts/setup and the libraries the programs
    // link, all of them installed here by scripts/setup, none a development package.
    const QString depends = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb, QStringLiteral("Depends") }).trimmed();
    QStringList names;
    for (const QString& entry : depends.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << entry.trimmed().section(QLatin1Char(' '), 0, 0);
    const QStringList runtime = runtimePackages();
    ASSERT_FALSE(runtime.isEmpty());
    for (const QString& name : runtime)
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in " << depends.toStdString();
    for (const char* library : { "libqt6widgets6", "libavformat59", "libdvdread8", "libburn4", "libplist3",
             "libsdl2-2.0-0", "libpoppler-qt6-3" })
        if (linkedLibraries) {
            EXPECT_TRUE(names.contains(QString::fromLatin1(library))) << library << " in " << depends.toStdString();
        }
    for (const QString& name : names) {
        EXPECT_FALSE(name.endsWith(QLatin1String("-dev"))) << name.toStdString();
        QString status;
        testsupport::runTool(QStringLiteral("dpkg-query"), { QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name }, &status);
        EXPECT_EQ(status, QStringLiteral("install ok installed")) << name.toStdString();
    }
    EXPECT_EQ(run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb, QStringLiteral("Package") }).trimmed(),
        QStringLiteral("plenwick"));

    // The MIME, menu and icon caches are refreshed by their owners' triggers on install.
    const QString triggers = run(QStringLiteral("dpkg-deb"), { QStringLiteral("--info"), deb, QStringLiteral("triggers") });
    for (const char* folder : { "/usr/share/mime/packages", "/usr/share/applications", "/usr/share/icons/hicolor" })
        EXPECT_TRUE(triggers.contains(QStringLiteral("activate-noawait %1\n").arg(QLatin1String(folder)))) << triggers.toStdString();
}

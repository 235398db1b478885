// Fuzz target: a project folder opened as the application opens one. The input is the
// folder's project.data; the rest of the folder (a clip, music, a photo) is the seed project's,
// laid out by the seed writer. The project is loaded into a fresh delegate, every page is drawn
// once, and the disc object is built as preview and production build it.
#include "FuzzTarget.h"
#include "LaunchSetup.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "Controller/MainWindowDisc.h"
#include "DVDLibrary/DVDLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

QString g_folder;

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

void drawPages(const DVDResource::PageList& pages)
{
    for (const auto& page : pages)
        if (page)
            page->imageAtTime(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::startApplication(argc, argv);
    fuzzsupport::setUpLikeLaunch();

    // The seed project's folder, copied: a load may set aside what it finds there.
    QString seedFolder = qEnvironmentVariable("PLENWICK_FUZZ_PROJECT_FOLDER");
    if (seedFolder.isEmpty())
        seedFolder = QStringLiteral(PLENWICK_FUZZ_PROJECT_FOLDER);
    g_folder = fuzzsupport::scratchFolder() + QStringLiteral("/Fuzz.dvdproj");
    if (!copyTree(seedFolder, g_folder))
        qWarning("fuzz: the seed project folder %s could not be copied", qPrintable(seedFolder));
    QFile::remove(g_folder + QLatin1Char('/') + ProjectFolder::kProjectFileName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::writeBytes(g_folder + QLatin1Char('/') + ProjectFolder::kProjectFileName, data, size))
        return 0;
    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);
    if (ProjectFolder::load(g_folder, *delegate).loaded) {
        const auto dvd = delegate->dvd();
        drawPages(dvd->pageArray());
        drawPages(dvd->pageArrayForPreview());
        dvd->noSubMenuArray();
        if (auto disc = MainWindowDisc().getDVDObj())
            disc->limitProblems();
    }
    AppDelegate::setShared(nullptr);
    return 0;
}

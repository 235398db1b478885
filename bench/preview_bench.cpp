// Where the time goes between the Preview button and the first picture in the disc preview, for
// a project of three 1280x720 clip titles (60 s each unless a number of seconds is given) on
// one menu page, NTSC 16:9. Each phase of the main window's road is timed on its own, on the
// main thread as the window runs it: building the disc object, handing it to the player and
// starting it at the disc start, and the first picture the player shows.
//
// With --window the whole road runs in the real main window from the application's launch;
// --photos=N makes the last title a slideshow of N 4000x3000 photos.
//
//   preview_bench [seconds per title] [--menu-video] [--window [--photos=N]]
#include "AppDelegate.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowWidgetController.h"
#include "Core/Application.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "BenchSupport.h"
#include "MenuDiscSupport.h"
#include "ProductionTitleSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kTitles = 3;

bool buildProject(const QString& clip, bool menuVideo)
{
    auto project = AppDelegate::shared()->dvd();
    project->setAspectType(1);
    project->setDvdFormat(0);
    auto list = std::make_shared<DVDPageData>();
    std::vector<std::shared_ptr<DVDTitleData>> titles;
    for (int i = 0; i < kTitles; ++i) {
        auto media = bench::production::importEntry(clip);
        if (!media)
            return false;
        titles.push_back(menudisc::titleOn(list, { media }));
    }
    list->setTitleDataArray(titles);
    AppDelegate::shared()->dateResource()->addDvdPageToArray(list);
    menudisc::flushDVDResourceBeforeEdit();
    for (const auto& page : project->pageArray())
        menudisc::flushMenuItemsFrameInPage(page);
    auto page = list->menuPage();
    if (!page)
        return false;
    if (menuVideo) {
        page->setVideoBackData(MenuBackVideoData::videoDataWithPath(QString::fromStdString(bench::backgroundVideo720p())));
        page->setUse_back_video(true);
    }
    return true;
}

// The whole road in the real main window, as the application starts it: three clips chosen in
// the list's Add Video panel, then the Preview button. Answers the seconds until the preview
// window shows and until its first picture.
int windowRoad(const QString& clip, int photos)
{
    MainWindowController::setFactory([] { return MainWindowWidgetController::make(); });
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    auto main = std::dynamic_pointer_cast<MainWindowWidgetController>(delegate->mainController());
    auto list = main ? main->listEditController() : nullptr;
    if (!list) {
        std::fprintf(stderr, "no main window\n");
        return 3;
    }
    // The last title a slideshow of camera-size photos, when asked for.
    QStringList photoPaths;
    if (photos > 0) {
        const auto folder = bench::testPhotos("preview_photos", "photo", photos, 4000, 3000);
        for (int i = 1; i <= photos; ++i)
            photoPaths << QString::fromStdString((folder / bench::testPhotoName("photo", i)).string());
    }
    const QStringList clips = photos > 0 ? QStringList { clip, clip } : QStringList { clip, clip, clip };
    ListEditViewController::setOpenPanel(
        [&](QWidget*, bool choosingPhotos) { return choosingPhotos ? photoPaths : clips; });
    ListEditViewController::setChapterQuestion([](QWidget*) { return false; });
    const auto page = delegate->dateResource()->dvdPageArray().front();
    const auto importing = [&](std::size_t titles) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 300000 && (page->titleDataArray().size() < titles || list->importWindow()->isVisible()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    list->addVideoToListAction();
    importing(std::size_t(clips.size()));
    if (photos > 0) {
        list->addPictureToListAction();
        importing(std::size_t(kTitles));
    }
    if (page->titleDataArray().size() < std::size_t(kTitles)) {
        std::fprintf(stderr, "the clips did not come in\n");
        return 3;
    }
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    main->previewButton()->click();
    const double clicked = clock.nsecsElapsed() / 1e9;
    auto preview = main->dvdPlay();
    double shown = -1;
    double firstPicture = -1;
    while (clock.elapsed() < 120000 && firstPicture < 0) {
        if (shown < 0 && preview->window()->isVisible())
            shown = clock.nsecsElapsed() / 1e9;
        const auto frame = preview->player()->currentMovieImage();
        if (frame && !frame->outputSize().isEmpty())
            firstPicture = clock.nsecsElapsed() / 1e9;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::printf("main window road, three titles%s: the Preview click returned after %.3f s, the preview window "
                "showed at %.3f s, its first picture at %.3f s\n",
        photos > 0 ? " (the last a slideshow of camera photos)" : "", clicked, shown, firstPicture);
    main->closePreviewWindow();
    ListEditViewController::setOpenPanel(nullptr);
    ListEditViewController::setChapterQuestion(nullptr);
    // The windows go before the application does.
    list.reset();
    main.reset();
    delegate->setMainController(nullptr);
    AppDelegate::setShared(nullptr);
    MainWindowController::setFactory(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    bool menuVideo = false;
    bool window = false;
    int photos = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--menu-video") == 0)
            menuVideo = true;
        else if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strncmp(argv[i], "--photos=", 9) == 0)
            photos = std::max(0, std::atoi(argv[i] + 9));
        else
            seconds = std::max(1, std::atoi(argv[i]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.previewbench"));
    const QString clip = QString::fromStdString(bench::titleClip720p(seconds));
    if (window)
        return windowRoad(clip, photos);

    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);
    if (!buildProject(clip, menuVideo)) {
        std::fprintf(stderr, "could not build the project\n");
        return 3;
    }
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    auto ctrl = std::make_shared<DVDPlayCtrl>();
    ctrl->window();
    ctrl->setModalWindow(&mainWindow);
    const auto player = ctrl->player();

    QElapsedTimer clock;
    clock.start();
    const auto dvd = menudisc::getDVDObj();
    const double built = clock.nsecsElapsed() / 1e9;
    clock.restart();
    player->pause();
    player->setDvd(dvd);
    const double handed = clock.nsecsElapsed() / 1e9;
    clock.restart();
    player->playDVDItem(nullptr);
    const double started = clock.nsecsElapsed() / 1e9;
    clock.restart();
    // The first picture the player has for the view.
    while (clock.elapsed() < 120000) {
        const auto frame = player->currentMovieImage();
        if (frame && !frame->outputSize().isEmpty())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double firstPicture = clock.nsecsElapsed() / 1e9;
    std::printf("three %d s titles%s: disc object %.3f s, handed to the player %.3f s, started at the disc "
                "start %.3f s, first picture %.3f s later; total %.3f s\n",
        seconds, menuVideo ? ", menu over a background video" : "", built, handed, started, firstPicture,
        built + handed + started + firstPicture);
    player->clearPlayer();
    return 0;
}

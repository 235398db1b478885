// The background video of the background sheet: the working video that Apply writes into the
// pages, and its preview. A video comes from the page at each opening or from a file dropped
// on the preview.
#include "Controller/BackgroundPictureWindowController.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "View/BackgroundSheet/BgPicVideoDisplayView.h"

#include "Core/KeyedArchive.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

QWidget* BackgroundPictureWindowController::makeVideoTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("videoTab");
    auto* column = new QVBoxLayout(tab);
    m_videoPlayerDisplayView = new BgPicVideoDisplayView(tab);
    m_videoPlayerDisplayView->setObjectName("videoPlayerDisplayView");
    m_videoPlayerDisplayView->setMinimumSize(480, 270);
    column->addWidget(m_videoPlayerDisplayView, 1);
    m_videoPathLabel = new QLabel(tab);
    m_videoPathLabel->setObjectName("videoPathLabel");
    m_videoPathLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_videoPathLabel);

    m_player = std::make_shared<MoviePlayer>();
    m_player->setIsPreview(true);
    if (auto self = weak_from_this().lock())
        m_player->setDelegate(std::static_pointer_cast<LMMoviePlayerDelegate>(self));
    m_videoPlayerDisplayView->setPlayer(m_player);
    m_videoPlayerDisplayView->setShowOrigin(true);
    if (m_currentVideoData)
        updateVideoPlayerWithMedia(m_currentVideoData);
    else
        setCurrentVideoData(nullptr);
    return tab;
}

BgPicVideoDisplayView* BackgroundPictureWindowController::videoPlayerDisplayView() const
{
    return m_videoPlayerDisplayView;
}

void BackgroundPictureWindowController::setCurrentVideoData(const std::shared_ptr<MenuBackVideoData>& video)
{
    m_currentVideoData = video;
    if (m_videoPathLabel) {
        const QString path = video && video->fileSource() ? video->fileSource()->path() : QString();
        m_videoPathLabel->setText(path.isEmpty() ? QDialog::tr("Drop a video here") : QFileInfo(path).fileName());
    }
}

std::shared_ptr<MenuBackVideoData> BackgroundPictureWindowController::copyOfVideoData(
    const std::shared_ptr<MenuBackVideoData>& video)
{
    if (!video)
        return nullptr;
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(video), &error);
    auto copy = pf::KeyedUnarchiver::unarchivedObject<MenuBackVideoData>(data, &error);
    if (!copy)
        return nullptr;
    copy->loadTQMovieFromProject();
    return copy;
}

void BackgroundPictureWindowController::createBackVideoDataWithPath(const QString& path)
{
    auto video = MenuBackVideoData::videoDataWithPath(path);
    auto movie = video ? video->tqmovie() : nullptr;
    auto source = movie ? movie->movie() : nullptr;
    if (!source || !movie->hasAudio() || lm_ff_time_to_double(source->duration()) < 0.5)
        return;
    movie->setTrimStart(0);
    movie->setTrimStop(source->duration());
    updateVideoPlayerWithMedia(video);
}

void BackgroundPictureWindowController::updateVideoPlayerWithMedia(const std::shared_ptr<MenuBackVideoData>& video)
{
    setCurrentVideoData(video);
    if (!m_player)
        return;
    m_player->setTqMovie(video ? video->tqmovie() : nullptr);
    m_player->seek(0);
    if (m_videoPlayerDisplayView)
        m_videoPlayerDisplayView->update();
}

void BackgroundPictureWindowController::imageDidFlushInPlayer(LMMoviePlayer*)
{
    if (m_videoPlayerDisplayView)
        m_videoPlayerDisplayView->update();
}

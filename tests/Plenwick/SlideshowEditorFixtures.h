// What the tests that go through the slideshow editor share: acting inside a secondary window's
// modal loop once it is up, and opening the editor from a slideshow's row as the user does.
#pragma once

#include "AppExtention/Convert/MediaData.h"
#include "Core/Application.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/UI/KZBusyWndCtrl.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListRowViews.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

namespace editorfixtures {

// Imported photos kept in `photoFolder`, and the styles and transitions they show in.
inline void setUpSlideshows(const QString& photoFolder)
{
    KZResourceItem::configureForImage();
    KZResourcePool::update(photoFolder, KZSourceTemp, KZResourceImage);
    const QString resources = pf::Application::resourcesPath() + QLatin1Char('/');
    KZQuartzPool::setupOf(resources + QStringLiteral("Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resources + QStringLiteral("TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
}

// Runs the action from inside the window's modal loop, once the window is up and active.
inline void whenVisible(std::function<QDialog*()> window, std::function<void()> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, window = std::move(window), action = std::move(action)] {
        QDialog* shown = window();
        if (!shown || !shown->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(shown);
        action();
    });
    timer->start();
}

// Until the editor's strip holds that many photos and its busy sheet is gone.
inline bool editorReady(KZRenderEditWCtrl& editor, std::size_t cells)
{
    return testsupport::processEventsUntil(
        [&] {
            return editor.aryThumbViews().size() == cells && !KZBusyWndCtrl::sharedBusyWndCtrl()->window()->isVisible();
        },
        std::chrono::seconds(60));
}

// Opens the editor with the slideshow row's "Video edit" button, runs `during` once the strip
// holds `cells` photos, then presses Done; answers whether `during` ran.
inline bool inTheEditor(KZRenderEditWCtrl& editor, const std::shared_ptr<MediaData>& slideshow, std::size_t cells,
    const std::function<void(KZRenderEditWCtrl&)>& during)
{
    bool ran = false;
    QTimer::singleShot(0, editor.window(), [&] {
        if (editorReady(editor, cells)) {
            during(editor);
            ran = true;
        }
        QTest::mouseClick(editor.btnDone(), Qt::LeftButton);
    });
    QTest::mouseClick(
        static_cast<QWidget*>(slideshow->mediaDataView()->videoEditBtnView()), Qt::LeftButton, {}, QPoint(20, 20));
    return ran;
}

} // namespace editorfixtures

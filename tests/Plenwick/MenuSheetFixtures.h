// Fixtures of the music and play-mode sheet tests: generated sounds and clips, the real main
// window in menu mode over two top-level pages, the second with a sub-menu page, and one of the
// pane's sheets in it.
#pragma once

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MenuEditViewController.h"

#include "ListFixtures.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace menusheets {

// A sine tone of the given length as 16-bit PCM, so the length is exact.
inline QString toneSeconds(const QString& seconds)
{
    return testsupport::ffmpegFixture(QStringLiteral("sheet_tone_%1.wav").arg(seconds),
        { "-f", "lavfi", "-i", QStringLiteral("sine=f=440:r=8000:d=%1").arg(seconds), "-c:a", "pcm_s16le" });
}

// 1 h 2 min 3 s of silence.
inline QString longSilence()
{
    return testsupport::ffmpegFixture(QStringLiteral("sheet_silence_3723.flac"),
        { "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "3723", "-c:a", "flac" });
}

// 2 s of video with a tone.
inline QString clipWithSound()
{
    return testsupport::ffmpegFixture(QStringLiteral("sheet_clip_sound.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=2", "-f", "lavfi", "-i", "sine=f=440:r=8000:d=2", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le" });
}

// 2 s of video without sound.
inline QString silentClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("sheet_clip_silent.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// A left-button event sent straight to the widget, the button held for moves.
inline void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& point)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The main window in menu mode: pages A (one title) and B (two titles, the second of two clips,
// which gives it a sub-menu page), the first page shown.
class MenuSheetWindowTest : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
        using namespace listfixtures;
        show({ pageOf({ titleOf({ mediaNamed("a.mov") }) }),
            pageOf({ titleOf({ mediaNamed("b.mov") }), titleOf({ mediaNamed("c.mov"), mediaNamed("d.mov") }) }) });
        m_controller->editModeChangedAction();
        ASSERT_FALSE(m_controller->isEditSource());
        m_menu = m_controller->menuEditController();
        ASSERT_TRUE(m_menu);
        pages = m_delegate->dvd()->pageArray();
        ASSERT_EQ(pages.size(), 3u);
        ASSERT_TRUE(pages[2]->isSubPage());
        ASSERT_EQ(m_menu->currentMenu(), pages[0]);
    }

    void TearDown() override
    {
        m_menu.reset();
        pages.clear();
        ListWindowTest::TearDown();
    }

    // The second page's slideshow sets its own length: 2 photos x (3 + 0.8) s.
    void giveSecondPageASlideshow()
    {
        auto drawer = std::make_shared<BackgroundRenderData>();
        drawer->setEveryImageDuration(3.0);
        drawer->setEveryRenderDuration(0.8);
        drawer->setUseRenderDurAsMenuDur(true);
        drawer->setImageItemArray({ std::make_shared<BackPictureItem>(), std::make_shared<BackPictureItem>() });
        pages[1]->setMenu_drawer(drawer);
        pages[1]->setUse_menu_drawer(true);
    }

    std::shared_ptr<MenuEditViewController> m_menu;
    DVDResource::PageList pages;
};

// One of the pane's sheets, its window loaded; left open, it is cancelled at the end.
template <class Controller> class MenuSheetTest : public MenuSheetWindowTest {
protected:
    using ControllerOf = std::shared_ptr<Controller> (MenuEditViewController::*)() const;

    MenuSheetTest(ControllerOf controllerOf, const char* openButton)
        : m_controllerOf(controllerOf)
        , m_openButton(openButton)
    {
    }

    void SetUp() override
    {
        MenuSheetWindowTest::SetUp();
        sheet = (m_menu.get()->*m_controllerOf)();
        ASSERT_TRUE(sheet);
        window = sheet->window();
    }

    void TearDown() override
    {
        if (window && window->isVisible())
            window->reject();
        sheet.reset();
        MenuSheetWindowTest::TearDown();
    }

    // Opened by its button in the pane, as a sheet of the main window.
    void open()
    {
        auto* button = m_menu->view()->findChild<QPushButton*>(m_openButton);
        ASSERT_TRUE(button) << m_openButton;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(window->isVisible());
        ASSERT_EQ(window->parentWidget(), m_controller->window());
        pf::MainThread::processEvents();
    }

    std::shared_ptr<Controller> sheet;
    QDialog* window = nullptr;

private:
    ControllerOf m_controllerOf;
    const char* m_openButton;
};

} // namespace menusheets

// The real main window offscreen on a 4:3 disc of three pages, the first shown in the menu
// pane, with the pane's background sheet.
#pragma once

#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BgPictureCanvasView.h"
#include "View/BackgroundSheet/BgPictureShapeView.h"
#include "View/BackgroundSheet/BgPictureTableView.h"
#include "View/BackgroundSheet/SingleBackgroundView.h"

#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "MenuCanvasFixtures.h"
#include "support/RectExpectations.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>

namespace bgsheetfixtures {

// The right half starts at width / 2 rounded down, so an odd middle column goes right: at width 5,
// columns 0 and 1 are left and 2 to 4 right.
inline QImage halves(QSize size, QColor left, QColor right)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            picture.setPixelColor(x, y, right);
    return picture;
}

using testsupport::expectRect;

// Three pages, the first shown in the pane; the disc is 4:3.
class BackgroundSheet : public menufixtures::MenuWindowTest {
protected:
    // The base fixture runs first because the delegate and menu pane used below come from it. A
    // failed assertion returns early, so sheet can still be null when TearDown runs.
    void SetUp() override
    {
        menufixtures::MenuWindowTest::SetUp();
        library = DVDLibraryResource::share()->backgrounds();
        ASSERT_GE(library.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            auto page = std::make_shared<DVDPage>();
            page->setBackgourndPictureResource(library[2]);
            page->setImageCanvasRect(QRectF(0, 0, 1600, 900));
            // A 1200 x 900 crop is 4:3 like the disc, and starting at 200 centres it in the
            // 1600-wide canvas: 200 + 1200 + 200.
            page->setImageCropRect(QRectF(200, 0, 1200, 900));
            page->setMenu_drawer(BackgroundRenderData::defaultMenuDrawer());
            pages.push_back(page);
        }
        m_delegate->dvd()->setPageArray(pages);
        m_menu->setCurrentMenu(pages[0]);
        sheet = m_menu->bgPictureController();
        ASSERT_EQ(ControllerFunction::bgPictureController(), sheet);
    }

    // A sheet left open by a test is cancelled, and this reference dropped, before the base
    // fixture's own teardown.
    void TearDown() override
    {
        if (sheet && sheet->window()->isVisible())
            sheet->cancelAction();
        sheet.reset();
        menufixtures::MenuWindowTest::TearDown();
    }

    // If the sheet fails to appear the assertion leaves only this helper; the calling test goes
    // on.
    void open()
    {
        sheet->showWindowInModel();
        ASSERT_TRUE(testsupport::processEventsUntil([this] { return sheet->window()->isVisible(); }));
    }

    // The search stops at direct children, so a view nested deeper in the table is not counted as
    // a tile.
    QList<SingleBackgroundView*> tiles() const
    {
        return sheet->pictureTableView()->findChildren<SingleBackgroundView*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Null when no message box has been created under the sheet's window.
    QMessageBox* alert() const { return sheet->window()->findChild<QMessageBox*>(); }

    // A mouse event on the crop overlay at a canvas point (y up).
    void mouse(QEvent::Type type, const QPointF& point)
    {
        BgPictureShapeView* overlay = sheet->canvasView()->shapeView();
        const QPointF local = overlay->widgetPointFromView(point);
        // A release reports no held buttons, as Qt's buttons() leaves out the one just let go.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, overlay->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    }

    std::vector<std::shared_ptr<DVDMenuBackgroundResource>> library;
    DVDResource::PageList pages;
    std::shared_ptr<BackgroundPictureWindowController> sheet;
};

} // namespace bgsheetfixtures

// The real main window shown offscreen in menu mode on a 4:3 disc, with its menu pane and the
// pane's selection overlay.
#pragma once

#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/MenuEditViewController.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QMessageBox>

namespace menufixtures {

class MenuWindowTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        m_delegate->dvd()->setAspectType(0);
        m_controller = MainWindowWidgetController::make();
        m_delegate->setMainController(m_controller);
        m_controller->editModeChangedAction();
        QWidget* window = m_controller->window();
        window->show();
        ASSERT_TRUE(testsupport::processEventsUntil([window] { return window->isVisible(); }));
        m_menu = m_controller->menuEditController();
        m_overlay = m_menu->shapeView();
        ASSERT_TRUE(m_overlay);
    }

    void TearDown() override
    {
        for (QMessageBox* alert : m_controller->window()->findChildren<QMessageBox*>())
            delete alert;
        m_delegate->setMainController(nullptr);
        m_controller.reset();
        ProjectModelTest::TearDown();
    }

    // Makes the main window larger by the amount, as dragging its corner does, and waits
    // until the menu canvas has its new size.
    void growMainWindow(QSize grow)
    {
        MenuEditCanvasView* canvas = m_menu->canvasView();
        const QSize before = canvas->size();
        QWidget* window = m_controller->window();
        window->resize(window->size() + grow);
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return canvas->size() != before; }));
    }

    std::shared_ptr<MainWindowWidgetController> m_controller;
    std::shared_ptr<MenuEditViewController> m_menu;
    MenuEditShapeView* m_overlay = nullptr;
};

} // namespace menufixtures

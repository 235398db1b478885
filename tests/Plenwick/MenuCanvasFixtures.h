// The real main window shown offscreen in menu mode on a 4:3 disc, with its menu pane and the
// pane's selection overlay.
#pragma once

#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/MenuEditViewController.h"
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

    std::shared_ptr<MainWindowWidgetController> m_controller;
    std::shared_ptr<MenuEditViewController> m_menu;
    MenuEditShapeView* m_overlay = nullptr;
};

} // namespace menufixtures

// Windows on a full-HD screen: the main window and the sheets its buttons open lie inside the
// screen's available area with every button on it, a window larger than the area shrinks or
// lets its content scroll, and the list's first row spans the list from the start.
#include "Controller/MainWindowBurn.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "HelperExtention.h"
#include "View/ListEditView/ListRowViews.h"

#include "BurnSheetDoubles.h"
#include "ListFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window and every button in it that is shown lie inside the screen's available area.
void expectOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->objectName().toStdString() << ": " << rectText(window->frameGeometry()).toStdString() << " in "
        << rectText(area).toStdString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(global)) << window->objectName().toStdString() << " button \""
                                           << button->text().toStdString() << "\" at "
                                           << rectText(global).toStdString();
    }
}

// The shown windows that came up since `before`.
QList<QWidget*> newWindows(const QList<QWidget*>& before)
{
    QList<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !before.contains(window) && !qobject_cast<QMenu*>(window))
            shown << window;
    }
    return shown;
}

QList<QWidget*> shownWindows()
{
    return newWindows({});
}

class WindowsOnScreen : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
    }
};

} // namespace

TEST_F(WindowsOnScreen, TheTestScreenIsFullHD)
{
    EXPECT_EQ(availableArea(m_controller->window()).size(), QSize(1920, 1080));
}

// Each sheet the window's buttons open, the background picture sheet (720 high) among them.
TEST_F(WindowsOnScreen, TheMainWindowAndTheSheetsItsButtonsOpenLieInsideTheScreen)
{
    QWidget* window = m_controller->window();
    expectOnScreen(window);
    auto alerts = std::make_shared<burnsheet::TableAlerts>();
    m_controller->burn().setUserInterface(alerts);

    struct Case {
        const char* name;
        bool menuMode;
        QString button;
    };
    const Case cases[] = {
        { "background picture", true, QStringLiteral("showMenuPictureWindowAction") },
        { "background music", true, QStringLiteral("showMenuMusicWindowAction") },
        { "play setting", true, QStringLiteral("showPlayModeWindowAction") },
        { "burn settings", false, QString() },
        { "preview", false, QStringLiteral("preview") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.menuMode == m_controller->isEditSource())
            m_controller->editModeChangedAction();
        const QList<QWidget*> before = shownWindows();
        QAbstractButton* button = c.button.isEmpty() ? m_controller->burnButton()
            : c.button == QLatin1String("preview")   ? m_controller->previewButton()
                                                     : window->findChild<QAbstractButton*>(c.button);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QList<QWidget*> opened;
        ASSERT_TRUE(testsupport::processEventsUntil([&] {
            opened = newWindows(before);
            return !opened.isEmpty();
        })) << "nothing opened";
        pf::MainThread::processEvents();
        for (QWidget* shown : opened)
            expectOnScreen(shown);
        EXPECT_TRUE(alerts->shown.empty()) << alerts->texts().join('|').toStdString();
        if (c.button == QLatin1String("preview")) {
            m_controller->closePreviewWindow();
            continue;
        }
        for (QWidget* shown : opened) {
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
            else
                shown->close();
        }
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return newWindows(before).isEmpty(); }));
    }
}

// A window larger than the screen: one whose content can shrink takes the screen's height;
// one whose content cannot (a laid-out column too tall, a fixed size) keeps its content at
// its size in a scroll view, and its last button can be scrolled onto the screen.
TEST_F(WindowsOnScreen, AWindowLargerThanTheScreenShrinksOrScrolls)
{
    struct Case {
        const char* name;
        bool fixedSize;
        int contentHeight;
        bool scrolls;
    };
    const Case cases[] = {
        { "shrinkable", false, 0, false },
        { "a column 1500 high", false, 1500, true },
        { "a fixed 2400x1300", true, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new QDialog(m_controller->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QString::fromLatin1(c.name));
        auto* column = new QVBoxLayout(dialog);
        auto* body = new QLabel(QStringLiteral("content"), dialog);
        body->setMinimumHeight(c.contentHeight);
        column->addWidget(body, 1);
        auto* last = new QPushButton(QStringLiteral("Apply"), dialog);
        column->addWidget(last, 0, Qt::AlignRight);
        if (c.fixedSize)
            dialog->setFixedSize(2400, 1300);
        else
            dialog->resize(900, 1400);
        HelperExtention::centreOnScreen(dialog);
        dialog->show();
        ASSERT_TRUE(testsupport::processEventsUntil([dialog] { return dialog->isVisible(); }));
        pf::MainThread::processEvents();

        const QRect area = availableArea(dialog);
        EXPECT_TRUE(area.contains(dialog->frameGeometry())) << rectText(dialog->frameGeometry()).toStdString();
        auto* scroll = dialog->findChild<QScrollArea*>();
        EXPECT_EQ(scroll != nullptr, c.scrolls);
        if (scroll) {
            // The content keeps the height it needs; its button scrolls into view.
            EXPECT_GE(scroll->widget()->height(), c.fixedSize ? 1300 - 2 * column->contentsMargins().top() : 1500);
            scroll->ensureWidgetVisible(last);
            pf::MainThread::processEvents();
        } else {
            EXPECT_EQ(dialog->frameGeometry().height(), area.height());
        }
        const QRect button(last->mapToGlobal(QPoint(0, 0)), last->size());
        EXPECT_TRUE(area.contains(button)) << rectText(button).toStdString();
        EXPECT_TRUE(dialog->rect().contains(QRect(last->mapTo(dialog, QPoint(0, 0)), last->size())));
        dialog->close();
    }
}

// A window centred when made is centred again at the size it has when shown, once: shown
// again it stays where it was; one placed by its owner after it was centred stays there.
TEST_F(WindowsOnScreen, AWindowCentredWhenMadeIsCentredAtItsShownSize)
{
    auto* dialog = new QDialog(m_controller->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(480, 320);
    HelperExtention::centreOnScreen(dialog);
    dialog->resize(720, 720);
    dialog->show();
    ASSERT_TRUE(testsupport::processEventsUntil([dialog] { return dialog->isVisible(); }));
    const QRect area = availableArea(dialog);
    const QSize frame = dialog->frameGeometry().size();
    EXPECT_GE(frame.height(), 720);
    EXPECT_EQ(dialog->frameGeometry().topLeft(),
        QPoint(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2));

    dialog->hide();
    dialog->move(30, 40);
    dialog->show();
    ASSERT_TRUE(testsupport::processEventsUntil([dialog] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->frameGeometry().topLeft(), QPoint(30, 40));
    dialog->close();

    auto* placed = new QDialog(m_controller->window());
    placed->setAttribute(Qt::WA_DeleteOnClose);
    placed->resize(470, 520);
    HelperExtention::centreOnScreen(placed);
    placed->move(1200, 100);
    placed->show();
    ASSERT_TRUE(testsupport::processEventsUntil([placed] { return placed->isVisible(); }));
    EXPECT_EQ(placed->frameGeometry().topLeft(), QPoint(1200, 100));
    placed->close();
}

// At start the list's first row, the project's first page, spans the list and shows its whole
// name, not the few letters the list's width had before the window was laid out.
TEST_F(WindowsOnScreen, TheListsFirstRowSpansTheListFromTheStart)
{
    auto pages = m_delegate->dateResource()->dvdPageArray();
    ASSERT_EQ(pages.size(), 1u);
    auto row = pages.front()->dvdPageView();
    ASSERT_TRUE(row && row->hasWidget());
    QWidget* rowWidget = row->widget();
    QWidget* viewport = m_list->listScrollView()->viewport();
    EXPECT_EQ(m_table->width(), viewport->width());
    EXPECT_EQ(rowWidget->width(), m_table->width());
    EXPECT_GT(rowWidget->width(), 600);

    // The name's letters reach past where the first word ends: "Menu Page_1", not "Menu ".
    const QImage shown = rowWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int rightmostLight = -1;
    for (int x = 0; x < shown.width(); ++x) {
        for (int y = 0; y < shown.height(); ++y) {
            if (qGray(shown.pixel(x, y)) > 120)
                rightmostLight = std::max(rightmostLight, x);
        }
    }
    EXPECT_GT(rightmostLight, 200);

    // A wider window widens the rows with it.
    m_controller->window()->resize(1400, 720);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return rowWidget->width() == viewport->width(); }));
    EXPECT_GT(rowWidget->width(), 900);
}

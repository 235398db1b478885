/*
 * Runs a sheet as a window-modal dialog that a controller builds on demand and can close from
 * either side. A close begun in the dialog arrives at KZSheetWindow::done, which calls the
 * controller back before QDialog hides the window. A close begun in the controller goes through
 * finishSheet and finish, which skip that callback, so the two paths cannot call each other in a
 * loop.
 */
#include "KZ/Control/KZSheetWCtrl.h"

#include <QPainter>
#include <QPalette>

KZSheetWindow::KZSheetWindow(
    QWidget* parent, const QString& name, const QString& title, std::function<void()> willClose)
    : QDialog(parent)
    , m_willClose(std::move(willClose))
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
}

void KZSheetWindow::done(int result)
{
    const bool shown = isVisible();
    if (m_willClose)
        m_willClose();
    // The callback may already have ended the sheet through finish; a sheet that was hidden from
    // the start still goes on to QDialog::done.
    if (shown && !isVisible())
        return;
    QDialog::done(result);
}

void KZSheetWindow::finish()
{
    QDialog::done(QDialog::Accepted);
}

KZSheetWCtrl::KZSheetWCtrl(const QString& windowNibName)
    : m_windowNibName(windowNibName)
{
}

KZSheetWCtrl::~KZSheetWCtrl()
{
    // The subclass's members are gone by now: whatever let go of a view in the window did so.
    delete m_window.data();
}

QDialog* KZSheetWCtrl::window()
{
    // A sheet destroyed along with its parent window reads as null here and is loaded afresh.
    if (!m_window) {
        m_window = loadWindow();
        windowDidLoad();
    }
    return m_window;
}

void KZSheetWCtrl::setWndSheetedWindow(QWidget* window)
{
    m_wndSheetedWindow = window;
    // A sheet belongs to its window: it stays over it and goes with it.
    if (m_window)
        m_window->setParent(window, m_window->windowFlags());
}

bool KZSheetWCtrl::isSheetShown() const
{
    return m_window && m_window->isVisible();
}

void KZSheetWCtrl::closeSheet()
{
    if (m_window)
        m_window->close();
}

void KZSheetWCtrl::finishSheet()
{
    if (isSheetShown())
        m_window->finish();
}

void KZSheetWCtrl::darken(QDialog* sheet)
{
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, QColor(48, 48, 48));
    palette.setColor(QPalette::WindowText, QColor(215, 215, 215));
    sheet->setPalette(palette);
    sheet->setAutoFillBackground(true);
}

QImage KZSheetWCtrl::crossedCard(const QSize& size, const QColor& ground, double arm)
{
    QImage card(size, QImage::Format_ARGB32_Premultiplied);
    card.fill(ground);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 150), 3));
    // For a 120 × 90 card and an arm of 15 the middle is (60, 45), and the first stroke runs from
    // (45, 30) to (75, 60).
    const QPointF middle(size.width() / 2.0, size.height() / 2.0);
    painter.drawLine(middle + QPointF(-arm, -arm), middle + QPointF(arm, arm));
    painter.drawLine(middle + QPointF(arm, -arm), middle + QPointF(-arm, arm));
    return card;
}

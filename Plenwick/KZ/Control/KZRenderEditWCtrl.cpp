#include "KZ/Control/KZRenderEditWCtrl.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

KZRenderEditWCtrl::KZRenderEditWCtrl(const QString& windowNibName)
    : m_windowNibName(windowNibName)
{
}

KZRenderEditWCtrl::~KZRenderEditWCtrl()
{
    delete m_window.data();
}

void KZRenderEditWCtrl::setEnumDisplayRatio(int64_t ratio)
{
    if (ratio == m_enumDisplayRatio)
        return;
    m_enumDisplayRatio = ratio;
    rebuildPreview();
}

int KZRenderEditWCtrl::previewHeight() const
{
    return m_enumDisplayRatio != 0 ? 540 : 720;
}

QDialog* KZRenderEditWCtrl::window()
{
    if (!m_window) {
        m_window = new QDialog(m_wndSheetedWindow);
        m_window->setObjectName(m_windowNibName);
        m_window->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        rebuildPreview();
    }
    return m_window;
}

void KZRenderEditWCtrl::startEditting(const std::shared_ptr<KZSectionRenderItem>& section)
{
    m_section = section;
    QDialog* editor = window();
    if (!editor->findChild<QDialogButtonBox*>()) {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, editor);
        editor->layout()->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, editor, &QDialog::accept);
    }
    editor->exec();
}

void KZRenderEditWCtrl::setWndSheetedWindow(QWidget* window)
{
    m_wndSheetedWindow = window;
    // A sheet belongs to its window: it stays over it and goes with it.
    if (m_window)
        m_window->setParent(window, m_window->windowFlags());
}

void KZRenderEditWCtrl::rebuildPreview()
{
    if (!m_window)
        return;
    delete m_preview.data();
    m_preview = new QWidget(m_window);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(960 / 2, previewHeight() / 2);
    m_window->layout()->addWidget(m_preview);
}

// The slideshow editor window. It runs as a sheet on the window it is given; its preview
// aspect choice decides the preview's height at a width of 960.
// Only what the main window and the controller registry use is declared so far.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class KZSectionRenderItem;
class QDialog;
class QWidget;

class KZRenderEditWCtrl {
public:
    explicit KZRenderEditWCtrl(const QString& windowNibName = QStringLiteral("KZRenderEditWCtrl"));
    virtual ~KZRenderEditWCtrl();

    QString windowNibName() const { return m_windowNibName; }

    // 0 and non-zero give different preview heights; a change rebuilds the preview.
    int64_t enumDisplayRatio() const { return m_enumDisplayRatio; }
    void setEnumDisplayRatio(int64_t ratio);
    // 540 for a non-zero choice (16:9), else 720 (4:3).
    int previewHeight() const;

    // The editor's window, made on first use.
    QDialog* window();
    // The window the editor runs on as a sheet; not retained.
    QWidget* wndSheetedWindow() const { return m_wndSheetedWindow; }
    void setWndSheetedWindow(QWidget* window);

    // Edits the slideshow section in place: the editor runs as a sheet on its window and the
    // call returns once the user has closed it.
    void startEditting(const std::shared_ptr<KZSectionRenderItem>& section);
    std::shared_ptr<KZSectionRenderItem> section() const { return m_section; }

private:
    void rebuildPreview();

    QString m_windowNibName;
    int64_t m_enumDisplayRatio = 0;
    QPointer<QDialog> m_window;
    QPointer<QWidget> m_preview;
    QPointer<QWidget> m_wndSheetedWindow;
    std::shared_ptr<KZSectionRenderItem> m_section;
};

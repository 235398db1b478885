// What the slideshow editor and its sort and style sheets share: a window-modal dialog made
// on first use, kept over the window it is sheeted on, that tells its controller before it
// closes however it closes (Done, Escape, the close box).
#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

class KZSheetWindow : public QDialog {
public:
    KZSheetWindow(QWidget* parent, const QString& name, const QString& title, std::function<void()> willClose);

    // The controller hears of the close first; when it has closed the sheet itself by then,
    // the sheet is not closed a second time.
    void done(int result) override;
    // Closes the sheet without telling the controller again.
    void finish();

private:
    std::function<void()> m_willClose;
};

class KZSheetWCtrl {
public:
    explicit KZSheetWCtrl(const QString& windowNibName);
    virtual ~KZSheetWCtrl();
    KZSheetWCtrl(const KZSheetWCtrl&) = delete;
    KZSheetWCtrl& operator=(const KZSheetWCtrl&) = delete;

    QString windowNibName() const { return m_windowNibName; }
    // The sheet's window, made on first use.
    QDialog* window();
    // The window the sheet runs on; not retained.
    QWidget* wndSheetedWindow() const { return m_wndSheetedWindow; }
    void setWndSheetedWindow(QWidget* window);

protected:
    // Makes the window and its controls, parented on wndSheetedWindow; called once.
    virtual KZSheetWindow* loadWindow() = 0;
    // After the window is made and kept.
    virtual void windowDidLoad() { }

    bool isSheetShown() const;
    // As the close box does: the controller hears of it first.
    void closeSheet();
    // Ends a shown sheet from the controller's own closing.
    void finishSheet();
    // The sort and style sheets are dark grey with light text.
    static void darken(QDialog* sheet);
    // A photo without a picture of its own: a card crossed out, the cross reaching `arm`
    // points from the middle each way.
    static QImage crossedCard(const QSize& size, const QColor& ground, double arm);

    QPointer<KZSheetWindow> m_window;

private:
    QString m_windowNibName;
    QPointer<QWidget> m_wndSheetedWindow;
};

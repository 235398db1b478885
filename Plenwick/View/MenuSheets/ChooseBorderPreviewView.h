// The play-mode sheet's preview of a selected menu button: a sample button picture, and over it,
// while the pointer is inside or the sheet is changing a value, the highlight as the disc will
// show it: a border ring of the sheet's width in its border colour and the inside in its fill
// colour, each at its own opacity. The values are read from the sheet at every redraw.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class PlayModeWindowController;

class ChooseBorderPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit ChooseBorderPreviewView(QWidget* parent = nullptr);
    ~ChooseBorderPreviewView() override;

    // Not retained; the view reads the highlight values from it.
    std::shared_ptr<PlayModeWindowController> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PlayModeWindowController> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PlayModeWindowController> controller() const { return delegate(); }
    // Setting these does not redraw.
    bool isChangingValue() const { return m_isChangingValue; }
    void setIsChangingValue(bool changing) { m_isChangingValue = changing; }
    bool isMouseEntered() const { return m_isMouseEntered; }
    void setIsMouseEntered(bool entered) { m_isMouseEntered = entered; }

    const QImage& image() const { return m_image; }
    // The sample picture, drawn in code.
    static QImage namedImage(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_image;
    std::weak_ptr<PlayModeWindowController> m_delegate;
    bool m_isChangingValue = false;
    bool m_isMouseEntered = false;
};

// The preview of the background sheet's video tab: the current frame of the sheet's preview
// player, fitted into the view on a dark ground. A video file dropped on it goes to the sheet,
// which takes it as the background video when it can.
#pragma once

#include <QWidget>

#include <memory>

class MoviePlayer;

class BgPicVideoDisplayView : public QWidget {
    Q_OBJECT

public:
    explicit BgPicVideoDisplayView(QWidget* parent = nullptr);
    ~BgPicVideoDisplayView() override;

    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<MoviePlayer> player);
    // The unedited source frame rather than the edited one.
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Drops wait while another sheet or a modal window is up over the sheet.
    bool dropsRefused() const;

    std::shared_ptr<MoviePlayer> m_player;
    bool m_showOrigin = false;
};

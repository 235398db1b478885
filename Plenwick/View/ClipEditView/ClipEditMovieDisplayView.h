// The chapter sheet's preview: the player's current frame fitted into the view on a dark grey
// ground, with its video edits unless showOrigin is set.
#pragma once

#include "ImageFilter/Image.h"

#include <QWidget>

#include <memory>

class MoviePlayer;

class ClipEditMovieDisplayView : public QWidget {
    Q_OBJECT

public:
    explicit ClipEditMovieDisplayView(QWidget* parent = nullptr);
    ~ClipEditMovieDisplayView() override;

    static pf::image::Image composition(
        const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background);

    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<MoviePlayer> player);
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool show) { m_showOrigin = show; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<MoviePlayer> m_player;
    bool m_showOrigin = false;
};

/*
 * Answers pictures by name from a cache, then from the application's image folder, then by
 * painting one. The painters each start from a transparent canvas and use fixed pixel coordinates,
 * so their shapes belong to the canvas size beside them. The cache lives as long as the process
 * and has no lock, so callers must stay on one thread.
 */
#include "KZ/UI/SlideshowWindowImages.h"

#include "Core/Application.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The fill is needed because a new QImage holds uninitialised pixels.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A diagonal double arrow; `rising` points bottom-left to top-right.
QImage resizeCursor(bool rising)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF a = rising ? QPointF(2, 14) : QPointF(2, 2);
    const QPointF b = rising ? QPointF(14, 2) : QPointF(14, 14);
    // White goes first and wider, so that it remains as a rim around the black and the cursor
    // shows on dark and light pictures alike.
    for (const QColor& colour : { QColor(Qt::white), QColor(Qt::black) }) {
        p.setPen(QPen(colour, colour == Qt::white ? 4 : 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        // The ends lie 12 apart on both axes, so dir is one pixel diagonally and side is its
        // perpendicular. For the rising arrow dir is (1, -1) and side (1, 1): the barbs at (2, 14)
        // run to (10, 14) and (2, 6), one level and one upright.
        const QPointF dir = (b - a) / 12.0;
        const QPointF side(-dir.y(), dir.x());
        for (const auto& [tip, back] : { std::pair { a, dir }, std::pair { b, -dir } }) {
            p.drawLine(tip, tip + back * 4 + side * 4);
            p.drawLine(tip, tip + back * 4 - side * 4);
        }
    }
    return image;
}

// The preview variants differ by the green fill and the ring around the glyph.
QImage playGlyph(bool pause, bool preview)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(preview ? QColor(0, 250, 40) : QColor(220, 220, 220));
    if (pause) {
        p.drawRect(QRectF(6, 5, 4, 14));
        p.drawRect(QRectF(14, 5, 4, 14));
    } else {
        QPainterPath path;
        path.moveTo(7, 5);
        path.lineTo(19, 12);
        path.lineTo(7, 19);
        path.closeSubpath();
        p.drawPath(path);
    }
    if (preview) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 250, 40), 1.5));
        // The pen is centred on the outline, so the ring covers 0.25 to 23.75 and just fits the 24
        // pixel canvas.
        p.drawEllipse(QRectF(1, 1, 22, 22));
    }
    return image;
}

// The two handles mirror each other: the straight side is the image's right edge for the left
// handle and its left edge for the right one, so each must be placed by that edge.
QImage trimHandle(bool left)
{
    QImage image = canvas(8, 12);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    QPainterPath path;
    // A flag hanging from the bar, its straight side on the kept range's end.
    if (left) {
        path.moveTo(8, 0);
        path.lineTo(8, 12);
        path.lineTo(0, 8);
        path.lineTo(0, 0);
    } else {
        path.moveTo(0, 0);
        path.lineTo(0, 12);
        path.lineTo(8, 8);
        path.lineTo(8, 0);
    }
    path.closeSubpath();
    p.drawPath(path);
    return image;
}

QImage progressPoint()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(250, 250, 250));
    // With the 2 pixel pen the disc reaches from 1 to 19, leaving a clear pixel all round.
    p.drawEllipse(QRectF(2, 2, 16, 16));
    return image;
}

QImage backMusic()
{
    QImage image = canvas(140, 140);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(4, 4, 132, 132), 14, 14);
    p.setBrush(QColor(80, 150, 220));
    // Two quavers joined by a beam.
    p.drawEllipse(QRectF(30, 86, 30, 22));
    p.drawEllipse(QRectF(80, 76, 30, 22));
    // Each stem ends flush with the right side of its note head: 54 + 6 and 30 + 30 both give 60.
    p.drawRect(QRectF(54, 36, 6, 62));
    p.drawRect(QRectF(104, 26, 6, 62));
    QPainterPath beam;
    beam.moveTo(54, 36);
    beam.lineTo(110, 26);
    beam.lineTo(110, 40);
    beam.lineTo(54, 50);
    beam.closeSubpath();
    p.drawPath(beam);
    return image;
}

// Matches the exact spelling, extension included: "BackMusic" can load BackMusic.png from the
// folder but has no painted picture here. Unknown names give a null image.
QImage standIn(const QString& name)
{
    if (name == QLatin1String("Crop_Resize_Cursor_L.png"))
        return resizeCursor(true);
    if (name == QLatin1String("Crop_Resize_Cursor_R.png"))
        return resizeCursor(false);
    if (name == QLatin1String("audio-edit-play"))
        return playGlyph(false, false);
    if (name == QLatin1String("audio-edit-pause"))
        return playGlyph(true, false);
    if (name == QLatin1String("audio-edit-preview"))
        return playGlyph(false, true);
    if (name == QLatin1String("audio-edit-preview-pause"))
        return playGlyph(true, true);
    if (name == QLatin1String("player_trim_left"))
        return trimHandle(true);
    if (name == QLatin1String("player_trim_right"))
        return trimHandle(false);
    if (name == QLatin1String("player_progress_point"))
        return progressPoint();
    if (name == QLatin1String("BackMusic.png"))
        return backMusic();
    return {};
}

} // namespace

namespace SlideshowWindowImages {

QImage image(const QString& name)
{
    static QHash<QString, QImage> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QString file = pf::Application::resourcesPath() + QStringLiteral("/Images/") + name;
    // "audio-edit-play" becomes "audio-edit-play.png", while "BackMusic.png" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        file += QStringLiteral(".png");
    QImage loaded(file);
    if (loaded.isNull())
        loaded = standIn(name);
    // A null result is kept too, so an unknown name costs one look at the disk; a file added later
    // is not noticed while the process runs.
    cache.insert(name, loaded);
    return loaded;
}

} // namespace SlideshowWindowImages

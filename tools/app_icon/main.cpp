// Draws the application icon, a disc with a play mark, into a hicolor icon theme folder at
// the sizes desktops ask for: <folder>/<n>x<n>/apps/plenwick.png.
//
// Usage: app_icon <folder> <size>...
#include <QConicalGradient>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything is laid out on a 256-unit square.
    painter.scale(size / 256.0, size / 256.0);
    const QPointF centre(128, 128);

    // The disc: a silver face with a rainbow sheen, a darker rim and the clear centre hole.
    QPainterPath disc;
    disc.addEllipse(centre, 118, 118);
    QPainterPath hole;
    hole.addEllipse(centre, 16, 16);
    QRadialGradient face(centre, 118);
    face.setColorAt(0.0, QColor(250, 250, 252));
    face.setColorAt(0.7, QColor(206, 212, 222));
    face.setColorAt(1.0, QColor(150, 158, 172));
    painter.fillPath(disc.subtracted(hole), face);
    QConicalGradient sheen(centre, 30);
    const QColor tints[] = { QColor(255, 120, 120, 90), QColor(255, 230, 110, 90), QColor(120, 230, 140, 90),
        QColor(110, 170, 255, 90), QColor(200, 120, 255, 90) };
    for (int i = 0; i <= 10; ++i)
        sheen.setColorAt(i / 10.0, i % 2 ? QColor(255, 255, 255, 0) : tints[(i / 2) % 5]);
    QPainterPath band;
    band.addEllipse(centre, 112, 112);
    QPainterPath inner;
    inner.addEllipse(centre, 40, 40);
    painter.fillPath(band.subtracted(inner), sheen);
    painter.setPen(QPen(QColor(96, 104, 120), 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 116, 116);
    painter.setPen(QPen(QColor(120, 128, 144), 3));
    painter.drawEllipse(centre, 30, 30);

    // The play mark: an orange triangle that leans over the disc's lower right.
    QPainterPath play;
    play.moveTo(150, 136);
    play.lineTo(236, 188);
    play.lineTo(150, 240);
    play.closeSubpath();
    painter.setPen(QPen(QColor(255, 255, 255), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(238, 112, 32));
    painter.drawPath(play);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: app_icon <folder> <size>...\n");
        return 2;
    }
    for (const QString& text : args.mid(1)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "app_icon: %s is no icon size\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        if (!QDir().mkpath(folder) || !drawIcon(size).save(folder + QStringLiteral("/plenwick.png"))) {
            std::fprintf(stderr, "app_icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

/*
 * Loads control pictures from the resources, caches them by name, wraps them in icons and paints
 * bars from three pictures. A name goes through the shared cache first and reaches the disk search
 * on a miss. The icon functions put the resulting picture and its name into a custom engine, while
 * the three-part drawing takes pictures the caller already holds and touches neither cache nor
 * disk.
 */
#include "AppExtention/Function/SlicedImage.h"

#include "Core/Application.h"

#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcSlicedImage, "plenwick.slicedimage")

namespace {

// Keeps the picture and its name, which QIcon::name() reports for a non-theme icon only
// through its engine.
class NamedIconEngine : public QIconEngine {
public:
    // QIcon deletes its engine, so one is made with new for each icon. QImage shares its pixels
    // implicitly, so passing it by value copies no picture.
    NamedIconEngine(QImage image, QString name)
        : m_image(std::move(image))
        , m_name(std::move(name))
    {
    }

    // Mode and state are ignored here and in pixmap(), so a disabled or selected icon looks like
    // the normal one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, m_image);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (m_image.isNull())
            return {};
        return QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Each side is capped on its own and small pictures are not enlarged: a 20 x 10 picture
        // asked for at 16 x 16 answers 16 x 10.
        return m_image.isNull() ? QSize() : m_image.size().boundedTo(size);
    }
    QIconEngine* clone() const override { return new NamedIconEngine(m_image, m_name); }
    QString iconName() override { return m_name; }
    bool isNull() override { return m_image.isNull(); }

private:
    QImage m_image;
    QString m_name;
};

QImage load(const QString& name)
{
    const QString base = pf::Application::resourcesPath() + QStringLiteral("/Images/") + name;
    QStringList candidates { base };
    // The suffix is whatever follows the last dot, so a name like "knob.large" counts as complete
    // and is tried as it stands.
    if (QFileInfo(name).suffix().isEmpty())
        candidates = { base + QStringLiteral(".png"), base + QStringLiteral(".tif"), base + QStringLiteral(".tiff") };
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull())
            qCWarning(lcSlicedImage) << "cannot read" << path << reader.errorString();
        // The first file that exists ends the search, even if it could not be read; converting a
        // null image gives a null image again.
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    qCWarning(lcSlicedImage) << "no picture named" << name;
    return {};
}

} // namespace

QImage SlicedImage::named(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    // Held through the load as well, so two threads asking for the same new name read the file
    // once.
    QMutexLocker lock(&mutex);
    auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    const QImage image = load(name);
    // Null results are stored too, so a file added after a failed search is not noticed while the
    // process runs.
    cache.insert(name, image);
    return image;
}

QIcon SlicedImage::namedIcon(const QString& name)
{
    return iconWithName(named(name), name);
}

QIcon SlicedImage::iconWithName(const QImage& image, const QString& name)
{
    return QIcon(new NamedIconEngine(image, name));
}

void SlicedImage::drawThreePart(
    QPainter& painter, const QRectF& frame, const QImage& start, const QImage& fill, const QImage& end, bool vertical)
{
    if (frame.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    const qreal length = vertical ? frame.height() : frame.width();
    qreal startLength = vertical ? start.height() : start.width();
    qreal endLength = vertical ? end.height() : end.width();
    // Caps of 10 and 30 in a frame 20 long are scaled by 0.5 to 5 and 15, which leaves no fill.
    // The frame is not empty, so the divisor is above 0 here. A null cap counts as length 0.
    if (startLength + endLength > length) {
        const qreal scale = length / (startLength + endLength);
        startLength *= scale;
        endLength *= scale;
    }
    const qreal fillLength = length - startLength - endLength;
    // Turns an offset and size along the bar into a rectangle across the frame's full thickness,
    // so the drawing below is the same for both directions.
    auto piece = [&](qreal offset, qreal size) {
        return vertical ? QRectF(frame.x(), frame.y() + offset, frame.width(), size)
                        : QRectF(frame.x() + offset, frame.y(), size, frame.height());
    };
    if (!start.isNull() && startLength > 0)
        painter.drawImage(piece(0, startLength), start);
    if (!fill.isNull() && fillLength > 0)
        painter.drawImage(piece(startLength, fillLength), fill);
    if (!end.isNull() && endLength > 0)
        painter.drawImage(piece(length - endLength, endLength), end);
    painter.restore();
}

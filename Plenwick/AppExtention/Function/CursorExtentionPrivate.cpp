/*
 * Makes the diagonal cursors from Qt's standard shapes, and the rotate cursor from a picture file
 * read afresh on each call and centred by cursorWithImage.
 */
#include "AppExtention/Function/CursorExtentionPrivate.h"

#include "Core/Application.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>

namespace {

Q_LOGGING_CATEGORY(lcCursor, "plenwick.cursor")

} // namespace

namespace CursorExtentionPrivate {

QCursor cursorWithImage(const QImage& image)
{
    // Integer division rounds down: a 17 x 17 picture gets its hot spot at (8, 8).
    return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
}

QCursor resizeLeftTopToRightBottom()
{
    return QCursor(Qt::SizeFDiagCursor);
}

QCursor resizeLeftBottomToRightTop()
{
    return QCursor(Qt::SizeBDiagCursor);
}

QCursor resizeRotate()
{
    const QString path = pf::Application::resourcesPath() + QStringLiteral("/Images/resize-rotate-cursor.png");
    QImageReader reader(path);
    const QImage image = reader.read();
    // An unreadable picture is not fatal: the reason is logged and the plain arrow stands in.
    if (image.isNull()) {
        qCWarning(lcCursor) << "rotate cursor: cannot read" << path << reader.errorString();
        return QCursor(Qt::ArrowCursor);
    }
    return cursorWithImage(image);
}

} // namespace CursorExtentionPrivate

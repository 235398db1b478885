#include "Core/PictureReader.h"

#include <QImageReader>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcPicture, "plenwick.picture")

namespace pf::PictureReader {

namespace {

bool exceedsCap(const QSize& size)
{
    return int64_t(size.width()) * int64_t(size.height()) > kMaxPixels;
}

// Qt's own limit (128 MB) would refuse an ordinary 48-megapixel photo; raise it to what a
// picture at the cap takes at four bytes a pixel. It stays the backstop for formats whose
// header tells no size.
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int64_t megabyte = 1024 * 1024;
        QImageReader::setAllocationLimit(int((kMaxPixels * 4 + megabyte - 1) / megabyte));
    });
}

} // namespace

QImage read(const QString& path)
{
    return read(path, DecodeSize());
}

QImage read(const QString& path, const DecodeSize& decodeSize)
{
    raiseAllocationLimit();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const auto refuse = [&path](const QSize& size) {
        qCWarning(lcPicture).noquote() << "picture refused:" << path << "is" << size.width() << "x" << size.height()
                                       << "pixels, more than" << kMaxPixels;
        return QImage();
    };
    const QSize size = reader.size();
    if (size.isValid() && exceedsCap(size))
        return refuse(size);
    if (size.isValid() && decodeSize) {
        // The scaled size applies before the orientation turns the picture upright.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize wanted = decodeSize(turned ? size.transposed() : size);
        if (wanted.isValid() && !wanted.isEmpty())
            reader.setScaledSize(turned ? wanted.transposed() : wanted);
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        qCWarning(lcPicture).noquote() << "not a picture:" << path << reader.errorString();
        return {};
    }
    // A format whose header tells no size was only held to the allocation limit, which lets a
    // picture of fewer bytes a pixel through.
    if (exceedsCap(picture.size()))
        return refuse(picture.size());
    return picture;
}

} // namespace pf::PictureReader

// The image strategy: a picture is kept as one JPEG "Source", reduced to fit 900 x 900 when it
// is larger than that both ways.

#include "KZ/Model/Resource/KZResourceItem.h"

#include "KZ/Model/Resource/KZResourcePool.h"

#include "AppExtention/Function/ImageHelper.h"
#include "Core/KeyedArchive.h"
#include "Core/PictureReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcResource)

namespace {

const QString kSourceName = QStringLiteral("Source");
constexpr float kCompress = 0.5f;
const QSizeF kStoredLimit(900, 900);
const QSizeF kThumbnailLimit(100, 100);

// The size the picture is stored at: fitted inside the limit, aspect kept, when both sides
// exceed it (as ImageHelper's fit works it out); else its own.
QSize storedSize(const QSize& size)
{
    if (!(size.width() > kStoredLimit.width() && size.height() > kStoredLimit.height()))
        return size;
    const QSizeF fitted = ImageHelper::kzMaxInsideSizeOf(QSizeF(size), kStoredLimit);
    return QSize(int(fitted.width()), int(fitted.height()));
}

// Reads the picture already reduced to its stored size: JPEG decodes at a reduced scale, so a
// camera photo is never held whole. Answers the upright size of the whole picture too.
QImage readStored(const QString& path, QSize* wholeSize)
{
    QSize whole;
    QImage picture = pf::PictureReader::read(path, [&whole](const QSize& upright) {
        whole = upright;
        const QSize stored = storedSize(upright);
        return stored == upright ? QSize() : stored;
    });
    if (picture.isNull())
        return {};
    if (!whole.isValid())
        whole = picture.size();
    // A format that cannot decode scaled, or whose header told no size, is reduced here.
    const QSize stored = storedSize(whole);
    if (picture.size() != stored)
        picture = ImageHelper::kzLimitInsideImageOf(picture, kStoredLimit);
    *wholeSize = whole;
    return picture;
}

std::optional<pf::ValueDictionary> preprocessImage(const QString& path)
{
    QSize whole;
    const QImage picture = readStored(path, &whole);
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    const QFileInfo link(path);
    const QString sourcePath = link.dir().filePath(kSourceName);
    if (!ImageHelper::writeJpeg(picture, sourcePath, kCompress))
        return std::nullopt;
    const QImage thumbnail = ImageHelper::kzLimitOutsideImageOf(picture, kThumbnailLimit);
    if (thumbnail.isNull()) {
        qCWarning(lcResource).noquote() << "cannot make the thumbnail of" << path;
        QFile::remove(sourcePath);
        return std::nullopt;
    }
    // Encoded here, on the import's thread, so that saving the project only copies bytes.
    pf::KeyedArchiver::prepareImage(thumbnail);
    return pf::ValueDictionary {
        { KZResourceItem::kInfoName, link.completeBaseName() },
        { KZResourceItem::kInfoFormat, link.suffix() },
        { KZResourceItem::kInfoThumbnail, thumbnail },
        { KZResourceItem::kInfoResolution, QSizeF(whole) },
    };
}

} // namespace

void KZResourceItem::configureForImage()
{
    const auto source = [](const QString& dir) { return QDir(dir).filePath(kSourceName); };
    setUpPathMapPreview(source, source, KZResourceImage);
    setUpPreprocess(preprocessImage, KZResourceImage);
    setUpInitiation(
        [](const QString& path) -> ResourceObject {
            QImage picture = pf::PictureReader::read(path);
            if (picture.isNull())
                return {};
            return std::make_shared<const QImage>(std::move(picture));
        },
        KZResourceImage);
}

bool KZResourceItem::isKindOfImage(const QString& path)
{
    static const QStringList extensions { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("raw"), QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"),
        QStringLiteral("pcx"), QStringLiteral("tga"), QStringLiteral("exif"), QStringLiteral("fpx"),
        QStringLiteral("svg"), QStringLiteral("psd"), QStringLiteral("cdr"), QStringLiteral("pcd"),
        QStringLiteral("dxf"), QStringLiteral("ufo"), QStringLiteral("eps"), QStringLiteral("ai"),
        QStringLiteral("hdri"), QStringLiteral("wmf"), QStringLiteral("emf") };
    const QString extension = QFileInfo(path).suffix();
    return !extension.isEmpty() && extensions.contains(extension, Qt::CaseInsensitive);
}

bool KZResourceItem::isKindOfPDF(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool KZResourceItem::isImage() const
{
    return m_type == KZResourceImage;
}

QString KZResourceItem::imageName() const
{
    return infoValueOf(KZResourceImage, kInfoName).toString();
}

QString KZResourceItem::imageFormat() const
{
    return infoValueOf(KZResourceImage, kInfoFormat).toString();
}

QImage KZResourceItem::imageThumbnail() const
{
    return infoValueOf(KZResourceImage, kInfoThumbnail).toImage();
}

QSizeF KZResourceItem::imageResolution() const
{
    return infoValueOf(KZResourceImage, kInfoResolution).toSize();
}

std::shared_ptr<const QImage> KZResourceItem::imagePreview() const
{
    const ResourceObject object = oResourcePreview();
    const auto* picture = std::any_cast<std::shared_ptr<const QImage>>(&object);
    return isImage() && picture ? *picture : nullptr;
}

std::shared_ptr<const QImage> KZResourceItem::imageSource() const
{
    const ResourceObject object = oResourceSource();
    const auto* picture = std::any_cast<std::shared_ptr<const QImage>>(&object);
    return isImage() && picture ? *picture : nullptr;
}

QImage KZResourceItem::sourcePicture() const
{
    const auto picture = imageSource();
    return picture ? *picture : QImage();
}

QImage KZResourceItem::previewPicture() const
{
    const auto picture = imagePreview();
    return picture ? *picture : QImage();
}

bool KZResourceItem::isSameResource(const KZBackPicture& other) const
{
    const auto* item = dynamic_cast<const KZResourceItem*>(&other);
    return item && (item == this || (item->m_type == m_type && item->m_hashID == m_hashID));
}

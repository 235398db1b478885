#include "DVDLibrary/DVDImageMake.h"

#include "DVDLibrary/DLToolPath.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Sector 16 of 2048 bytes; the descriptor starts with its type (1, primary), "CD001" and version 1.
constexpr qint64 kPrimaryDescriptorOffset = 16 * 2048;
const QByteArray kDescriptorSignature("\x01" "CD001" "\x01", 7);

} // namespace

DVDImageMake::DVDImageMake() = default;
DVDImageMake::~DVDImageMake() = default;

QString DVDImageMake::inputPath() const
{
    std::lock_guard lock(m_pathMutex);
    return m_inputPath;
}

void DVDImageMake::setInputPath(const QString& path)
{
    std::lock_guard lock(m_pathMutex);
    m_inputPath = path;
}

QString DVDImageMake::output() const
{
    std::lock_guard lock(m_pathMutex);
    return m_output;
}

std::unique_ptr<QProcess> DVDImageMake::task(const QString& tool, const QString& current, const QStringList& arguments) const
{
    return dl::toolProcess(tool, current, arguments);
}

void DVDImageMake::volume(const QString& name, const QString& work)
{
    // The action belongs to this maker and runs only inside its start().
    setAction([this, name, work] { return volumeHelper(name, work); });
}

bool DVDImageMake::volumeHelper(const QString& name, const QString& givenWork)
{
    // mkisofs runs in the work folder: it sees absolute paths only (never one taken for an
    // option either).
    const QString work = absolutePath(givenWork);
    QString input = absolutePath(inputPath());
    if (input.isEmpty())
        input = work + QStringLiteral("/dvd.dvdmedia");
    m_totalSize.store(fileSizeForItem(input + QStringLiteral("/VIDEO_TS")));
    const QString image = QDir(work).filePath(QStringLiteral("dvd.iso"));
    {
        std::lock_guard lock(m_pathMutex);
        m_output = image;
    }

    ToolRun run;
    {
        // The name is handed over in UTF-8 whatever our locale, so the UDF volume gets it as typed.
        std::unique_ptr<QProcess> process = task(QStringLiteral("mkisofs"), work,
                                                 {QStringLiteral("-dvd-video"), QStringLiteral("-input-charset"), QStringLiteral("utf-8"),
                                                  QStringLiteral("-V"), udfVolumeName(name), QStringLiteral("-o"),
                                                  QStringLiteral("dvd.iso"), input});
        runTask(*process, QStringLiteral("mkisofs"), run);
    }
    if (run.succeededByStatus()) {
        // mkisofs puts the typed name in both volumes; the ISO 9660 one takes its own characters.
        // (What holds no ISO 9660 descriptor at all is not ours to mend.)
        if (!isIsoImage(image) || writeIsoVolumeIdentifier(image, isoVolumeIdentifier(name)))
            return true;
        QFile::remove(image);
        setFailureText(QStringLiteral("mkisofs: the volume name cannot be written into %1").arg(image));
        return false;
    }
    QFile::remove(image);
    setFailureText(describeFailure(QStringLiteral("mkisofs"), run));
    return false;
}

QString DVDImageMake::isoVolumeIdentifier(const QString& name)
{
    constexpr qsizetype kLongest = 32;
    QString identifier;
    bool separated = false;
    // Compatibility decomposition parts a letter from its accents (and "ﬁ" into "fi").
    for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
        if (c.isMark())
            continue;
        const char16_t u = c.toUpper().unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
            if (separated && !identifier.isEmpty())
                identifier += QLatin1Char('_');
            separated = false;
            identifier += QChar(u);
        } else {
            separated = true;
        }
        if (identifier.size() >= kLongest)
            break;
    }
    identifier.truncate(kLongest);
    while (identifier.endsWith(QLatin1Char('_')))
        identifier.chop(1);
    return identifier.isEmpty() ? QStringLiteral("DVD_VIDEO") : identifier;
}

QString DVDImageMake::udfVolumeName(const QString& name)
{
    constexpr qsizetype kLongest = 32;
    QString kept;
    qsizetype bytes = 0;
    for (const char32_t c : name.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        bytes += character.toUtf8().size();
        if (bytes > kLongest)
            break;
        kept += character;
    }
    return kept;
}

bool DVDImageMake::isIsoImage(const QString& image)
{
    QFile file(image);
    return file.open(QIODevice::ReadOnly) && file.seek(kPrimaryDescriptorOffset)
        && file.read(kDescriptorSignature.size()) == kDescriptorSignature;
}

bool DVDImageMake::writeIsoVolumeIdentifier(const QString& image, const QString& identifier)
{
    // The identifier field of the primary volume descriptor: 32 bytes, padded with spaces.
    constexpr qint64 kIdentifierOffset = 40;
    const QByteArray field = identifier.toLatin1().left(32).leftJustified(32, ' ');
    QFile file(image);
    return isIsoImage(image) && file.open(QIODevice::ReadWrite) && file.seek(kPrimaryDescriptorOffset + kIdentifierOffset)
        && file.write(field) == field.size() && file.flush();
}

double DVDImageMake::progress() const
{
    const int64_t total = m_totalSize.load();
    return double(fileSizeForFile(output())) / double(total < 1 ? 1 : total);
}

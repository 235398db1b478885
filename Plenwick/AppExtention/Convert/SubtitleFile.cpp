/*
 * Reads a subtitle file in one of several encodings and hands the engine a UTF-8 copy of its text.
 * Choosing a file runs the whole path: read and decode, write the copy, open it in the engine,
 * then record the copy and encoding on the movie. Each stage reports failure to the next as an
 * empty result, and the last stage turns that into removing the subtitle.
 */
#include "AppExtention/Convert/SubtitleFile.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/FileManagerExtention.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

#include <iconv.h>

Q_LOGGING_CATEGORY(lcSubtitleFile, "plenwick.subtitle")

namespace SubtitleFile {

namespace {

// The work folder's sub-folder of the kept copies.
const QString kCopyFolder = QStringLiteral("open-Subtitle-Path");

// Gives the iconv name for a table number. "Automatic" and unknown numbers give null, which decode
// treats as a failed read.
const char* converterName(uint64_t encoding)
{
    switch (encoding) {
    case kUTF8:
        return "UTF-8";
    case kLatin1:
        return "ISO-8859-1";
    case kShiftJIS:
        return "SHIFT_JIS";
    case kJapaneseEUC:
        return "EUC-JP";
    case kMacKorean:
        // The Mac Korean repertoire is EUC-KR's with a few extra symbols.
        return "EUC-KR";
    case kGB18030:
        return "GB18030";
    case kBig5:
        return "BIG5";
    default:
        return nullptr;
    }
}

// Strict: any byte sequence the encoding does not define fails the whole read.
std::optional<QString> decode(const QByteArray& bytes, uint64_t encoding)
{
    const char* name = converterName(encoding);
    if (!name)
        return std::nullopt;
    iconv_t converter = iconv_open("UTF-8", name);
    if (converter == iconv_t(-1))
        return std::nullopt;
    // Four output bytes for each input byte plus 16 leave room for the UTF-8 form. A single
    // Latin-1 byte for "é" gets 20 bytes, uses 2 and leaves 18, so the truncation below keeps 2.
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    // iconv answers -1 for an invalid or cut-off sequence and for a full buffer; none of these may
    // pass as partly read text.
    if (result == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

// A byte-order mark names the encoding; otherwise the text must be valid UTF-8.
std::optional<QString> detect(const QByteArray& bytes)
{
    // A UTF-8 mark is left to the decoder below, which drops it from the text.
    if (auto bom = QStringConverter::encodingForData(bytes); bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        // The conversion to QString is what runs the decoder, so hasError means something only
        // after this line.
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// The order matters beyond display: read tries the entries from top to bottom and takes the first
// that fits.
const std::vector<Encoding>& encodings()
{
    static const std::vector<Encoding> table {
        { kAutomatic, QStringLiteral("Automatic") },
        { kUTF8, QStringLiteral("Unicode (UTF-8)") },
        { kLatin1, QStringLiteral("Western (ISO Latin 1)") },
        { kShiftJIS, QStringLiteral("Japanese (Shift JIS)") },
        { kJapaneseEUC, QStringLiteral("Japanese (EUC)") },
        { kMacKorean, QStringLiteral("Korean (Mac OS)") },
        { kGB18030, QStringLiteral("Chinese (GB 18030)") },
        { kBig5, QStringLiteral("Traditional Chinese (Big 5)") },
    };
    return table;
}

std::optional<Text> read(const QString& path, uint64_t encoding)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (encoding != kAutomatic) {
        // A chosen encoding that cannot read the file is not final; the automatic steps below
        // still get their turn.
        if (auto text = decode(bytes, encoding))
            return Text { *text, encoding };
    }
    // Text found by a UTF-16 mark is also reported as UTF-8, since the table has no entry for
    // UTF-16. An empty file is valid UTF-8 and counts as read.
    if (auto text = detect(bytes))
        return Text { *text, kUTF8 };
    for (const Encoding& entry : encodings()) {
        qCInfo(lcSubtitleFile).noquote() << "test" << entry.name;
        if (entry.number == kAutomatic)
            continue;
        if (auto text = decode(bytes, entry.number))
            return Text { *text, entry.number };
    }
    return std::nullopt;
}

std::optional<Kept> keep(const QString& path, uint64_t encoding)
{
    const auto text = read(path, encoding);
    if (!text)
        return std::nullopt;
    const QString copyPath = FileManagerExtention::tempFilePath(kCopyFolder, QFileInfo(path).suffix());
    // QSaveFile puts the file in place only on commit, so a failed write leaves no half-written
    // copy under this path.
    QSaveFile out(copyPath);
    if (copyPath.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(text->text.toUtf8()) < 0 || !out.commit()) {
        qCWarning(lcSubtitleFile).noquote() << "cannot keep a copy of the subtitle" << path << "at" << copyPath;
        return std::nullopt;
    }
    auto copy = DVDFileSource::sourceWithPath(copyPath);
    // Named as the user knows the file.
    copy->setName(QFileInfo(path).fileName());
    return Kept { std::move(copy), text->encoding };
}

bool open(LMFFMovie& engine, const QString& copyPath)
{
    // An empty path is the normal way to remove the subtitle, so only a real path that fails is
    // logged.
    const bool opened = engine.openSubtitle(copyPath);
    if (!opened && !copyPath.isEmpty())
        qCWarning(lcSubtitleFile).noquote() << "the subtitle" << copyPath << "holds no subtitle the engine reads";
    return opened && engine.hasSubtitle();
}

bool choose(TQMovie& record, const QString& path)
{
    record.setSubtitlePath(path);
    const auto engine = record.engineMovie();
    const auto kept = keep(path, record.subtitleEncoding());
    // A file that could not be kept becomes an empty path, which takes the old subtitle out of the
    // engine.
    const bool opened = engine && open(*engine, kept ? kept->copy->path() : QString());
    // An opened subtitle implies that kept has a value, because an empty path leaves the engine
    // without one. That is what allows kept to be read here.
    record.setSubtitleCopy(opened ? kept->copy : nullptr);
    record.setSubtitleFileEncoding(opened ? kept->encoding : kAutomatic);
    return opened;
}

} // namespace SubtitleFile

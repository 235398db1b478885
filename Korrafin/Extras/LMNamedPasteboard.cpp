/*
 * Stores strings by type in a property-list file that serves as the board. An object holds only
 * its name: each call works out the file path afresh and reads or rewrites the whole file, so
 * changes by other processes are seen at the next call. An empty path, when no folder can be had,
 * makes each operation give up quietly.
 */
#include "Korrafin/Extras/LMNamedPasteboard.h"

#include "Core/Application.h"
#include "Core/PlistBuilder.h"
#include "Core/PropertyList.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcPasteboard, "korrafin.pasteboard")

// Writers of one process take turns, so a set never loses another type written at the same
// time; other processes may still race, as they do on any shared board.
QMutex g_writeLock;

// A missing, unreadable or malformed file counts as an empty board, so the next setString() starts
// a new one over it.
pf::ValueDictionary readBoard(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const pf::Value value = pf::propertyListFromData(file.readAll());
    bool ok = false;
    const pf::ValueDictionary& dictionary = value.toDictionary(&ok);
    return ok ? dictionary : pf::ValueDictionary();
}

bool writeBoard(const QString& path, const pf::ValueDictionary& board)
{
    pf::PlistBuilder builder;
    const auto root = builder.dictionary();
    // Each value is written as a string, whatever it was in the file that was read.
    for (const auto& [type, value] : board)
        builder.set(root, type.toUtf8(), builder.string(value.toString().toUtf8()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of the write need not be checked: QSaveFile remembers an error, commit() then
    // answers false, and the old file stays.
    file.write(builder.toBinary(root));
    return file.commit();
}

} // namespace

LMNamedPasteboard::LMNamedPasteboard(const QString& name)
    : m_name(name)
{
}

std::shared_ptr<LMNamedPasteboard> LMNamedPasteboard::pasteboardWithName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<LMNamedPasteboard>(new LMNamedPasteboard(name));
}

QString LMNamedPasteboard::folder()
{
    // The environment variable wins over the runtime folder when it is set and not empty.
    QString path = qEnvironmentVariable(kFolderVariable);
    if (path.isEmpty())
        path = pf::Application::runtimeFolderPath() + QStringLiteral("/plenwick-pasteboards");
    QString error;
    if (!pf::Application::ensurePrivateFolder(path, &error)) {
        qCWarning(lcPasteboard).noquote() << "no pasteboard folder:" << error;
        return {};
    }
    return path;
}

QString LMNamedPasteboard::filePath() const
{
    const QString base = folder();
    if (base.isEmpty())
        return {};
    // The name never leaves the folder: "/" and ".." are encoded away.
    const QByteArray encoded = QUrl::toPercentEncoding(m_name, {}, ".");
    // Example: the name "a/b..c" becomes "a%2Fb%2E%2Ec.plist".
    return base + QLatin1Char('/') + QString::fromLatin1(encoded) + QStringLiteral(".plist");
}

void LMNamedPasteboard::clearContents()
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    QMutexLocker lock(&g_writeLock);
    // The file stays, holding an empty dictionary.
    writeBoard(path, {});
}

bool LMNamedPasteboard::setString(const QString& string, const QString& type)
{
    const QString path = filePath();
    if (path.isEmpty())
        return false;
    // Held across reading and writing back. Otherwise two threads could both read {a}, write {a,
    // b} and {a, c}, and lose one of the additions.
    QMutexLocker lock(&g_writeLock);
    pf::ValueDictionary board = readBoard(path);
    board[type] = string;
    return writeBoard(path, board);
}

QString LMNamedPasteboard::stringForType(const QString& type) const
{
    const QString path = filePath();
    if (path.isEmpty())
        return {};
    const pf::ValueDictionary board = readBoard(path);
    const auto it = board.find(type);
    // A type stored with an empty string and a missing type give answers that both test as empty.
    return it == board.end() ? QString() : it->second.toString();
}

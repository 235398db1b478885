/*
 * Saves, restores and copies an object by walking the names from allCoderKeys(), so a subclass
 * takes part by listing its keys. The coder methods work inside an archive that the caller runs,
 * while the file methods create their own archiver or unarchiver and handle one key at a time.
 * Failures are logged and answered with false or a null pointer.
 */
#include "Korrafin/Base/CodingBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcCoding, "korrafin.coding")

PF_REGISTER_CLASS(CodingBase)

CodingBase::CodingBase() = default;
CodingBase::~CodingBase() = default;

QStringList CodingBase::allCoderKeys() const
{
    return {};
}

void CodingBase::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    encodeKeys(coder, allCoderKeys());
}

bool CodingBase::initWithCoder(pf::KeyedUnarchiver& coder)
{
    return decodeKeys(coder, allCoderKeys());
}

std::shared_ptr<CodingBase> CodingBase::copy() const
{
    auto other = std::dynamic_pointer_cast<CodingBase>(pf::newObjectOfSameClass(*this));
    // Null when no new object could be made or when it is not a CodingBase.
    if (!other) {
        qCWarning(lcCoding).noquote() << "cannot copy" << description() << ": its class is not registered";
        return {};
    }
    copyKeysTo(*other, allCoderKeys());
    return other;
}

bool CodingBase::writeToFile(const QString& path, bool) const
{
    bool written = false;
    tryBlock([&] {
        pf::KeyedArchiver archiver;
        for (const QString& key : allCoderKeys())
            encoder(archiver, key);
        const QByteArray data = archiver.finishEncoding();
        // Checked before the disk is touched, so a value that cannot be archived costs neither the
        // old file nor a new folder.
        if (archiver.failed()) {
            qCWarning(lcCoding).noquote() << "not saving" << path << ":" << archiver.errorString();
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Always atomic: the old file stays whole until the new one is complete.
        QSaveFile file(path);
        // A short write counts as a failure too. Without a successful commit() QSaveFile discards
        // its temporary file.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            qCWarning(lcCoding).noquote() << "cannot write" << path << ":" << file.errorString();
            return;
        }
        written = true;
    });
    return written;
}

bool CodingBase::loadWithContentsOfFile(const QString& path)
{
    bool complete = false;
    tryBlock([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray data = file.readAll();
        pf::KeyedUnarchiver unarchiver(data);
        for (const QString& key : allCoderKeys()) {
            // Stops at the first failure, so later keys keep the values the object already had.
            if (unarchiver.failed())
                break;
            decoder(unarchiver, key);
        }
        if (unarchiver.failed()) {
            qCWarning(lcCoding).noquote() << "cannot read all of" << path << ":" << unarchiver.errorString();
            return;
        }
        complete = true;
    });
    return complete;
}

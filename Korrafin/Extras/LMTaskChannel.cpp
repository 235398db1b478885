/*
 * Packs messages into length-prefixed frames and unpacks them again. An incomplete frame stays in
 * the caller's buffer, to be finished by bytes appended before the next call.
 */
#include "Korrafin/Extras/LMTaskChannel.h"

#include "Core/KeyedArchive.h"

#include <QtEndian>

namespace LMTaskChannel {

QByteArray frame(const pf::ValueDictionary& message)
{
    const QByteArray body = pf::KeyedArchiver::archivedData(pf::Value(message));
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

bool takeMessages(QByteArray& buffer, std::vector<pf::ValueDictionary>& messages)
{
    while (buffer.size() >= 4) {
        const qsizetype length = qFromBigEndian<quint32>(buffer.constData());
        if (length > kMaxFrameBytes)
            return false;
        // A length of 10 needs 14 bytes here; with 13 the frame waits untouched.
        if (buffer.size() < 4 + length)
            break;
        const pf::Value value = pf::KeyedUnarchiver::unarchivedValue(buffer.mid(4, length));
        buffer.remove(0, 4 + length);
        bool ok = false;
        // Refers into value, so the message is copied out below.
        const pf::ValueDictionary& message = value.toDictionary(&ok);
        if (!ok)
            return false;
        messages.push_back(message);
    }
    return true;
}

} // namespace LMTaskChannel

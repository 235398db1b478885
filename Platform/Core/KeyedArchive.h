// Keyed archives in the standard keyed-archiver layout ($archiver, $version 100000,
// $objects with "$null" first, $top, UID references, class names stored with the values),
// written and read as binary property lists through libplist.
//
// Nothing here throws: a value that cannot be archived and a damaged archive are recorded
// as a sticky failure with a reason, after which the coder does nothing.
#pragma once

#include "Core/Value.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace pf {

class KeyedArchiver {
public:
    enum class Format { Binary, Xml };

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Writes into the current scope: $top at first, an object's own entry while its
    // encodeWithCoder runs.
    void encodeValue(const Value& value, const QString& key);
    void encodeBool(bool value, const QString& key);
    void encodeInt64(int64_t value, const QString& key);
    void encodeDouble(double value, const QString& key);

    // Finishes and answers the archive, or an empty array after a failure.
    QByteArray finishEncoding(Format format = Format::Binary);

    // Finishes the archive without making it; writeArchive then hands its binary form out in
    // chunks, the same bytes as often as it is asked (to write it, then to check what was
    // written). A large project needs no copy of its archive in memory. False after a failure.
    using Sink = std::function<bool(const char* bytes, qsizetype size)>;
    bool finishForWriting();
    // False after a failure, before finishing, or when the sink stopped it.
    bool writeArchive(const Sink& sink) const;

    bool failed() const;
    QString errorString() const;
    // Records a failure; the first reason wins.
    void fail(const QString& reason);

    // The whole archive of one root value under the key "root".
    static QByteArray archivedData(const Value& root, QString* error = nullptr, Format format = Format::Binary);

    // Encodes a picture's stored form now (on the caller's thread), so that archiving it later
    // copies bytes. Pictures archived or unarchived once are remembered the same way.
    static void prepareImage(const QImage& image);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class KeyedUnarchiver {
public:
    // The deepest nesting of objects and collections an archive may hold.
    static constexpr int kMaxDepth = 200;

    explicit KeyedUnarchiver(const QByteArray& data);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool containsValueForKey(const QString& key) const;
    Value decodeValue(const QString& key);
    bool decodeBool(const QString& key);
    int64_t decodeInt64(const QString& key);
    double decodeDouble(const QString& key);

    bool failed() const;
    QString errorString() const;
    void fail(const QString& reason);

    // The root value of an archive made by archivedData; nil and a reason when it cannot be read.
    static Value unarchivedValue(const QByteArray& data, QString* error = nullptr);
    template <class T> static std::shared_ptr<T> unarchivedObject(const QByteArray& data, QString* error = nullptr)
    {
        Value v = unarchivedValue(data, error);
        auto o = v.toObject<T>();
        if (!o && !v.isNil() && error && error->isEmpty())
            *error = QStringLiteral("the archive's root is not of the expected class");
        return o;
    }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pf

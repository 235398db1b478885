// What the resource pool and item tests share: pools pointed at a fresh folder, pictures drawn
// with QPainter, and the folders a pool holds.
#pragma once

#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace resourcefixtures {

// A picture whose top-left quarter is red and the rest blue, with some noise so that its JPEG
// is not tiny.
inline QImage quarterPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    for (int x = 0; x < width; x += 7)
        painter.fillRect(x, (x * 31) % height, 3, 3, QColor((x * 13) % 256, (x * 7) % 256, (x * 3) % 256));
    return picture;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary image pool (and the others a test asks for) in a fresh folder, with the image
// strategy registered.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        KZResourcePool::setHashSource(nullptr);
        KZResourceItem::configureForImage();
        KZResourcePool::update(poolDir(), KZSourceTemp, KZResourceImage);
        m_pool = KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceImage);
        ASSERT_TRUE(m_pool);
        ASSERT_TRUE(QDir().mkpath(userDir()));
    }
    void TearDown() override { KZResourcePool::setHashSource(nullptr); }

    QString poolDir() const { return m_dir.filePath(QStringLiteral("pool")); }
    QString userDir() const { return m_dir.filePath(QStringLiteral("user")); }
    QStringList poolFolders() const
    {
        return QDir(poolDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    static QStringList filesIn(const QString& dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString userFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(userDir()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << name.toStdString();
        return path;
    }

    QString userPicture(const QString& name, const QImage& picture, const char* format = nullptr)
    {
        const QString path = QDir(userDir()).filePath(name);
        EXPECT_TRUE(picture.save(path, format)) << name.toStdString();
        return path;
    }

    std::shared_ptr<KZResourceItem> importItem(const QString& path, const std::shared_ptr<KZResourcePool>& pool = {})
    {
        return (pool ? pool : m_pool)->addResourceFrom(path, KZResourceItem::itemOf);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<KZResourcePool> m_pool;
};

} // namespace resourcefixtures

// A small template folder made by the test, set as the resources while it lives.
#pragma once

#include "Core/Application.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// Puts a menu_template.plugin folder with its four subfolders in a temporary directory. Each
// object remembers the resources path it found, so nested ones must end in reverse order to
// restore it properly.
class TemplateFolder {
public:
    TemplateFolder() : m_previous(pf::Application::resourcesPath())
    {
        for (const char* sub : {"buttons", "frames", "backgrounds", "menus"})
            QDir().mkpath(path() + QLatin1Char('/') + QLatin1String(sub));
        pf::Application::setResourcesPath(m_dir.path());
    }
    // This body runs before m_dir is destroyed, so the application is pointed away from the folder
    // before it is deleted.
    ~TemplateFolder() { pf::Application::setResourcesPath(m_previous); }

    QString path() const { return m_dir.path() + QStringLiteral("/menu_template.plugin"); }

    // The subfolder in the relative path must be one the constructor made, since saving creates no
    // folders.
    void writeImage(const QString& relative, const QImage& image) const { image.save(path() + QLatin1Char('/') + relative, "PNG"); }
    void writeText(const QString& relative, const QByteArray& text) const
    {
        QFile f(path() + QLatin1Char('/') + relative);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }

    static QImage solid(int w, int h, const QColor& c)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(c);
        return image;
    }

    // A frame picture with a border of the given width; transparent inside.
    static QImage border(int w, int h, int width, const QColor& c)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The strips overlap at the corners. For 64 by 48 and width 4 the lower one starts at y 44
        // and the right one at x 60, leaving 56 by 40 clear.
        p.fillRect(0, 0, w, width, c);
        p.fillRect(0, h - width, w, width, c);
        p.fillRect(0, 0, width, h, c);
        p.fillRect(w - width, 0, width, h, c);
        return image;
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

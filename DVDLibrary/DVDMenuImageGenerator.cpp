/*
 * Draws the subpicture masks of a menu page and reduces them to a few colours. create() picks the
 * application's generator or the plain one; the caller then sets the page and the library, and
 * asks for a mask by name, as an image or as a PNG file. Drawing goes through a focused bitmap,
 * where either the subclass's hook or the default fill-and-clear runs, and the result passes
 * through limitColors. One mutex guards the shared factory, and another guards each generator's
 * page and library.
 */
#include "DVDLibrary/DVDMenuImageGenerator.h"

#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLBitmapImage.h"
#include "DVDLibrary/DLDrawing.h"
#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DLLog.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuImageDrawing.h"
#include "DVDLibrary/DVDMenuMake.h"
#include "DVDLibrary/DVDMenuPage.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The mutex and the factory are function-local statics, so they exist on first use even if
// setFactory() is called while other static objects are still being built.
std::mutex& factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

DVDMenuImageGenerator::Factory& factory()
{
    static DVDMenuImageGenerator::Factory f;
    return f;
}

// Unlocks the focus however the drawing ends.
struct FocusGuard {
    DLBitmapImage& bitmap;
    explicit FocusGuard(DLBitmapImage& b) : bitmap(b) { bitmap.lockFocus(); }
    ~FocusGuard() { bitmap.unlockFocus(); }
};

} // namespace

DVDMenuImageGenerator::DVDMenuImageGenerator() = default;
DVDMenuImageGenerator::~DVDMenuImageGenerator() = default;

std::shared_ptr<DVDMenuImageGenerator> DVDMenuImageGenerator::create()
{
    Factory f;
    {
        // The factory is copied under the lock and called after it is released. The mutex is not
        // recursive, so a factory that itself called create() or setFactory() would otherwise
        // deadlock.
        std::lock_guard lock(factoryMutex());
        f = factory();
    }
    // A factory may return nil to decline; the library's own generator is then used.
    if (f)
        if (auto generator = f())
            return generator;
    return std::make_shared<DVDMenuImageGenerator>();
}

void DVDMenuImageGenerator::setFactory(Factory f)
{
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

pf::ObjectRef DVDMenuImageGenerator::menu() const
{
    // Returns a strong reference taken under the lock, so the page stays alive for the caller even
    // if another thread sets a different one meanwhile.
    std::lock_guard lock(m_mutex);
    return m_menu;
}

void DVDMenuImageGenerator::setMenu(const pf::ObjectRef& menu)
{
    std::lock_guard lock(m_mutex);
    m_menu = menu;
}

std::shared_ptr<DVDLibrary> DVDMenuImageGenerator::dvd() const
{
    std::lock_guard lock(m_mutex);
    return m_dvd;
}

void DVDMenuImageGenerator::setDvd(const std::shared_ptr<DVDLibrary>& dvd)
{
    std::lock_guard lock(m_mutex);
    m_dvd = dvd;
}

QSizeF DVDMenuImageGenerator::getDVDVideoFormatSize() const
{
    const auto library = dvd();
    return library ? library->dvdVideoSize() : QSizeF(720, 480);
}

QColor DVDMenuImageGenerator::colorForName(const QString& name)
{
    if (name == QLatin1String("menu_select"))
        return QColor::fromRgbF(1, 0, 0, 0.3f);
    if (name == QLatin1String("menu_image"))
        return QColor::fromRgbF(1, 1, 1, 0.07f);
    // Also the answer for a name that is not known, not just for "menu_highlight".
    return QColor::fromRgbF(0.2f, 0.2f, 0.7f, 0.7f);
}

// Each frame is scaled from menu points to the coded frame, inset, and only then flipped to a
// top-left origin, so the inset is in coded pixels. An object that is no menu page gives an empty
// path, which clears nothing.
QPainterPath DVDMenuImageGenerator::hightlightMaskForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill); // the union of the rectangles
    auto* page = dl::as<DVDMenuPage>(menu);
    if (!page)
        return path;
    const QSizeF frameSize = dvd ? dvd->dvdVideoSize() : QSizeF(720, 480);
    for (const pf::ObjectRef& item : page->items()) {
        auto* element = dl::as<DVDMenuElement>(item);
        if (!element || !element->isValid() || !element->highlightModeEmptyInDVD())
            continue;
        const QRectF scaled = DVDMenuMake::scaleRect(element->frame(), page->menuSize(), frameSize);
        const QRectF inside = scaled.adjusted(10, 10, -10, -10);
        // The inset takes 20 pixels off each dimension: 100 by 60 leaves 80 by 40, while a button
        // 20 or less on a side has no inside left and is skipped.
        if (inside.width() > 0 && inside.height() > 0)
            path.addRect(dl::toDevice(inside, frameSize.height()));
    }
    return path;
}

QImage DVDMenuImageGenerator::generatorImageForName(const QString& name)
{
    const QColor colour = colorForName(name);
    const QSizeF size = getDVDVideoFormatSize();
    auto bitmap = DLBitmapImage::imageWithSize(size);
    if (!bitmap)
        return {};
    {
        // The inner scope releases the focus before the bitmap's pixels are read below.
        FocusGuard focus(*bitmap);
        QPainter* painter = pf::GraphicsContext::current();
        // A cross-cast on the runtime class: it succeeds only when a subclass also adopts the
        // drawing interface.
        if (auto* drawing = dynamic_cast<DVDMenuImageDrawing*>(this)) {
            // Saved and restored around the hook so that its pen, clip or transform does not leak
            // out; the catch below lets the restore run after an exception too.
            painter->save();
            // What the hook drew before it failed stays.
            try {
                tryBlock([&] { drawing->drawDVDMenuImageSize(size, name); });
            } catch (...) {
                qCWarning(lcSelvedan) << "the mask drawing of" << name << "failed";
            }
            painter->restore();
        } else {
            // Smoothed edges would add half-transparent shades, and these would compete for the
            // few colours limitColors keeps.
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->fillRect(QRectF(QPointF(0, 0), size), colour);
            // Clear mode makes the covered pixels transparent whatever the brush, so the black
            // passed below has no effect. The fill has to come first, or it would cover the holes.
            painter->setCompositionMode(QPainter::CompositionMode_Clear);
            painter->fillPath(hightlightMaskForMenu(menu(), dvd()), Qt::black);
        }
    }
    return limitColors(bitmap->bitmapImageRep().convertToFormat(QImage::Format_ARGB32));
}

bool DVDMenuImageGenerator::generatorImageForName(const QString& name, const QString& path)
{
    const QImage image = generatorImageForName(name);
    // Removed before the image is checked, so a failure does not leave an earlier mask at the path
    // to be taken for the new one.
    QFile::remove(path);
    if (image.isNull())
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(); if an earlier step
    // fails, the half-written data is dropped.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcSelvedan) << "cannot write the mask" << path;
        return false;
    }
    return true;
}

// Counts the colours, keeps the most frequent ones and maps each pixel to the nearest kept one.
// The count must be at least 1, because nearest() reads the first kept colour. The source is not
// changed: scanLine() detaches the working copy before writing.
QImage DVDMenuImageGenerator::limitColors(const QImage& source, int count)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Fully transparent pixels are counted under the single key 0, whatever colour they hide;
    // otherwise invisible differences could use up several places.
    std::unordered_map<QRgb, int64_t> histogram;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++histogram[qAlpha(line[x]) == 0 ? 0u : line[x]];
    }
    std::vector<std::pair<QRgb, int64_t>> ranked(histogram.begin(), histogram.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // Equal counts are ordered by colour value, since the hash map's own order is arbitrary
        // and could change which colours survive.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (int(ranked.size()) > count)
        ranked.resize(size_t(count));
    auto nearest = [&ranked](QRgb c) {
        QRgb best = ranked.front().first;
        int64_t bestDistance = INT64_MAX;
        for (const auto& [candidate, n] : ranked) {
            const int dr = qRed(c) - qRed(candidate), dg = qGreen(c) - qGreen(candidate);
            const int db = qBlue(c) - qBlue(candidate), da = qAlpha(c) - qAlpha(candidate);
            // Alpha counts four times: a difference of 10 in alpha costs 400, as much as 20 in one
            // colour channel. A kept colour has distance 0 to itself and so stays unchanged; on a
            // tie the more frequent colour wins.
            const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db + int64_t(da) * da * 4;
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate;
            }
        }
        return best;
    };
    // Remembers the answer for each distinct colour, so the search runs once per colour and not
    // once per pixel.
    std::unordered_map<QRgb, QRgb> mapping;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = qAlpha(line[x]) == 0 ? 0u : line[x];
            auto it = mapping.find(c);
            if (it == mapping.end())
                it = mapping.emplace(c, nearest(c)).first;
            line[x] = it->second;
        }
    }
    return image;
}

// Speed of the composition library: every style and transition composition under
// <resources>/Slideshows.plugin and <resources>/TransQuartzs.bundle (or the folder given as the
// first argument) drawn at 720x480 from decorated 720x540 photos, each snapshot sharpened
// (sharpenLuminance 0.4) and rendered to pixels, as the application does with every frame.
// Prints frames per second as a multiple of real time (29.97 fps; target at least 5x each),
// wall and CPU time per composition, and the sharpening alone.
#include "BenchSupport.h"
#include "Composition/Composition.h"
#include "Composition/Renderer.h"
#include "Core/Application.h"
#include "Core/PropertyList.h"
#include "ImageFilter/Image.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using pf::composition::Composition;
using pf::composition::Renderer;
using pf::image::Image;

constexpr int kWidth = 720, kHeight = 480;
constexpr int kPhotoWidth = 720, kPhotoHeight = 540;
constexpr double kRealTime = 29.97;
// Frames swept per composition (its schedule at real time, within these bounds) and the most
// wall time one may take.
constexpr int kMinFrames = 30, kMaxFrames = 300;
// Tested after each frame, so a slow composition still yields at least one frame and may overrun
// by the frame in progress.
constexpr double kMaxSeconds = 3.0;

// The steady clock has no meaningful zero; only differences between two readings count.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A photo with some detail (sky, hills, sun, lines, text) padded onto a coloured back with a
// white border, as the styles' decorations frame them.
Image decoratedPhoto(int index)
{
    QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGBA8888_Premultiplied);
    // Steps of 67 degrees keep the nine photos' hues apart: 0, 67, 134, 201, 268, 335, then 402
    // wraps to 42, 109 and 176.
    const int hue = (index * 67) % 360;
    // Filling first also sets every pixel, as a new QImage holds uninitialised memory.
    photo.fill(QColor::fromHsv((hue + 180) % 360, 90, 70));
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect border(24, 24, kPhotoWidth - 48, kPhotoHeight - 48);
    p.fillRect(border, Qt::white);
    const QRect inner = border.adjusted(10, 10, -10, -10);
    // From here on everything drawn is held inside the white border, which is 10 pixels wide on
    // each side.
    p.setClipRect(inner);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    p.fillRect(inner, sky);
    p.setBrush(QColor::fromHsv((hue + 60) % 360, 200, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(inner.right() - 120, inner.top() + 100), 60, 60);
    QPainterPath hills;
    hills.moveTo(inner.bottomLeft());
    // The ridge is a sine sampled every 20 pixels, its phase shifted by the index so that each
    // photo has its own outline. The path then drops to the bottom right corner, and filling
    // closes it along the bottom edge.
    for (int x = 0; x <= inner.width(); x += 20)
        hills.lineTo(inner.left() + x, inner.bottom() - 120 - 60 * std::sin(x / 70.0 + index));
    hills.lineTo(inner.bottomRight());
    p.setBrush(QColor::fromHsv((hue + 120) % 360, 180, 110));
    p.drawPath(hills);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    for (int i = 0; i < 24; ++i)
        p.drawLine(inner.left() + 25 * i, inner.bottom(), inner.left() + 25 * i + 40, inner.bottom() - 90);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Sans"), 28));
    p.drawText(inner.adjusted(20, 20, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Photo %1").arg(index + 1));
    // The painter must let go of the image before its pixels are handed on.
    p.end();
    return Image::fromQImage(photo);
}

Image backgroundPicture()
{
    QImage back(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    QPainter p(&back);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor(20, 30, 60));
    g.setColorAt(1, QColor(90, 40, 30));
    // The gradient covers the whole picture, so no uninitialised pixel remains.
    p.fillRect(back.rect(), g);
    p.end();
    return Image::fromQImage(back);
}

// The library entry's settings: the ".plist" files of the composition's folder merged.
pf::ValueDictionary entrySettings(const QFileInfo& composition)
{
    pf::ValueDictionary settings;
    const QDir folder = composition.dir();
    // Files are taken in name order, and insert leaves a key that is already present alone, so the
    // first file to define a key decides its value.
    for (const QFileInfo& plist : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (plist.suffix() != QLatin1String("plist"))
            continue;
        bool ok = false;
        const pf::ValueDictionary found = pf::readPropertyListDictionary(plist.filePath(), &ok);
        if (ok)
            settings.insert(found.begin(), found.end());
    }
    return settings;
}

// A missing key gives a null string, which main can compare without a separate test for presence.
QString text(const pf::ValueDictionary& settings, const char* key)
{
    const auto found = settings.find(QString::fromLatin1(key));
    return found == settings.end() ? QString() : found->second.toString();
}

// The fallback is returned for a missing key, where ok stays false, and also for a value that does
// not convert or is not finite.
double number(const pf::ValueDictionary& settings, const char* key, double fallback = 0)
{
    const auto found = settings.find(QString::fromLatin1(key));
    bool ok = false;
    const double value = found == settings.end() ? fallback : found->second.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// The end of a style's schedule: each photo brings in over its entry duration, then stands.
double scheduleLength(const pf::ValueDictionary& settings, int count)
{
    double total = 0;
    for (int i = 0; i < count; ++i) {
        // The test for the last photo comes before the one for the second, so with two photos the
        // second takes Duration_T_B_2, not Duration_T_A. Four photos take T_S, T_A, T and T_B in
        // turn; a single photo takes only T_S.
        const char* entry = i == 0 ? "Duration_T_S"
            : i == count - 1       ? (count == 2 ? "Duration_T_B_2" : "Duration_T_B")
            : i == 1               ? "Duration_T_A"
                                   : "Duration_T";
        // A duration absent from the settings adds 0, so the total can be 0; main replaces such a
        // length.
        total += number(settings, entry) + number(settings, "Duration_S");
    }
    return total;
}

// Totals of one sweep, times in seconds. The frame count is what was really drawn, which can be
// less than was asked for.
struct Result {
    int frames = 0;
    double wall = 0, cpu = 0;
};

// Frames at times 0..end, each rendered, snapshotted, sharpened and drawn to pixels.
Result sweep(Renderer& renderer, double end, int frames)
{
    Result result;
    const double wall0 = wallSeconds(), cpu0 = bench::cpuSeconds();
    uint64_t check = 0;
    for (int i = 0; i < frames; ++i) {
        // The division by frames - 1 makes the last frame fall exactly on end: with 30 frames and
        // end 1, frame 0 is at 0 and frame 29 at 1. A single frame stays at 0 instead of dividing
        // by zero.
        renderer.setValue(QStringLiteral("Time"), frames > 1 ? end * i / (frames - 1) : 0.0);
        // The position is passed through the "Time" input; the renderer's own time stays 0 for
        // every frame.
        renderer.renderAtTime(0);
        const QImage pixels = renderer.snapshotImage().sharpenLuminance(0.4f).render(QRectF(0, 0, kWidth, kHeight));
        // At four bytes a pixel, byte 1440 of row 240 begins pixel 360, the centre of the frame.
        // Summing it makes use of each frame's pixels.
        check += pixels.constScanLine(kHeight / 2)[kWidth * 2];
        ++result.frames;
        if (wallSeconds() - wall0 > kMaxSeconds)
            break;
    }
    result.wall = wallSeconds() - wall0;
    result.cpu = bench::cpuSeconds() - cpu0;
    if (check == 0)
        std::printf("  (the middle of every frame was black)\n");
    return result;
}

void print(const QString& name, const Result& r)
{
    // The speed comes from the frames actually drawn, so a sweep stopped early is still rated
    // correctly. For example, 90 frames in 0.5 s are 180 fps, printed as 6.0x.
    const double fps = r.frames / r.wall;
    std::printf(
        "%-52s %5d %8.1f %6.1fx %7.2f %7.2f\n", qPrintable(name), r.frames, fps, fps / kRealTime, r.wall, r.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is constructed, so this must come first. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : pf::Application::resourcesPath();

    // These nine photos are shared by all compositions and also set the upper limit of a style's
    // photo count.
    std::vector<Image> photos;
    for (int i = 0; i < 9; ++i)
        photos.push_back(decoratedPhoto(i));
    const Image background = backgroundPicture();

    std::printf("library %s, %dx%d frames from %dx%d photos, sharpened and drawn to pixels\n", qPrintable(root), kWidth,
        kHeight, kPhotoWidth, kPhotoHeight);
    std::printf("%-52s %5s %8s %7s %7s %7s\n", "composition", "frames", "fps", "x29.97", "wall s", "cpu s");
    double slowest = 1e9;
    QString slowestName;
    int measured = 0;
    for (const char* library : { "Slideshows.plugin", "TransQuartzs.bundle" }) {
        const QDir folder(QDir(root).filePath(QString::fromLatin1(library)));
        if (!folder.exists()) {
            std::printf("(no %s)\n", library);
            continue;
        }
        QStringList files;
        QDirIterator it(folder.path(), { QStringLiteral("*.qtz") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // The directory iterator promises no order; sorting keeps the output comparable between
        // runs.
        files.sort();
        for (const QString& path : files) {
            const QFileInfo info(path);
            const QString name = folder.relativeFilePath(path);
            const pf::ValueDictionary settings = entrySettings(info);
            // A composition that its own folder's settings name as the index is passed over, not
            // measured.
            if (text(settings, "QuartzIndex") == info.fileName())
                continue;
            const auto composition = Composition::compositionWithFile(path);
            if (!composition) {
                std::printf("%-52s does not load\n", qPrintable(name));
                continue;
            }
            if (composition->rendererName().endsWith(QLatin1String("Indexes")))
                continue;
            // Each composition gets a new renderer, so no input set for one carries over to the
            // next. Loading and creation happen before the sweep and are not timed.
            auto renderer = Renderer::create(QSize(kWidth, kHeight), composition);
            if (!renderer) {
                std::printf("%-52s makes no renderer\n", qPrintable(name));
                continue;
            }
            renderer->setValue(QStringLiteral("BackgroundImage"), QVariant::fromValue(background));
            // Styles sweep their whole schedule; transitions their progress 0..1 over their best
            // duration.
            double end = 1, seconds = std::max(1.0, number(settings, "BestDuration", 1));
            if (text(settings, "QuartzType") == QLatin1String("QuartzTypeSlideshow")) {
                // Four photos when the settings give no count, and never more than exist: a
                // BestCount of 12 becomes 9, and 0 becomes 1.
                const int count = std::clamp(int(number(settings, "BestCount", 4)), 1, int(photos.size()));
                QVariantList images;
                for (int i = 0; i < count; ++i)
                    images.append(QVariantMap { { QStringLiteral("Image"), QVariant::fromValue(photos[size_t(i)]) } });
                renderer->setValue(QStringLiteral("Images"), images);
                // For a style, the schedule in seconds is both the range of "Time" and the basis
                // of the frame count. For a transition they differ: end stays 1 while seconds
                // holds the duration.
                end = seconds = scheduleLength(settings, count);
                // Settings without usable durations give 0, which would draw every frame at the
                // same time; one second is used instead.
                if (!(end > 0))
                    end = seconds = 1;
            } else {
                renderer->setValue(QStringLiteral("ImageA"), QVariant::fromValue(photos[0]));
                renderer->setValue(QStringLiteral("ImageB"), QVariant::fromValue(photos[1]));
            }
            // 4 s give 119.88, rounded to 120 frames; 1 s gives 30. At 20 s the 599 frames are cut
            // to 300, which still span the whole range, only in wider steps.
            const int frames = std::clamp(int(std::lround(seconds * kRealTime)), kMinFrames, kMaxFrames);
            const Result r = sweep(*renderer, end, frames);
            print(name, r);
            ++measured;
            const double multiple = r.frames / r.wall / kRealTime;
            if (multiple < slowest) {
                slowest = multiple;
                slowestName = name;
            }
        }
    }
    if (measured > 0)
        std::printf("slowest: %s at %.1fx real time\n", qPrintable(slowestName), slowest);

    // The sharpening alone, on a frame of a photo.
    QImage frame(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    {
        // The inner block ends the painter before the frame is read below. The 720x540 photo is
        // squeezed to 720x480 to fill the frame.
        QPainter p(&frame);
        p.drawImage(QRectF(0, 0, kWidth, kHeight), photos[0].render(QRectF(0, 0, kPhotoWidth, kPhotoHeight)));
    }
    const Image still = Image::fromQImage(frame);
    constexpr int kRounds = 200;
    double best = 1e9;
    const double wall0 = wallSeconds(), cpu0 = bench::cpuSeconds();
    for (int i = 0; i < kRounds; ++i) {
        const double t0 = wallSeconds();
        // The render to pixels is part of the timed work, as it is in the sweeps.
        const QImage pixels = still.sharpenLuminance(0.4f).render(QRectF(0, 0, kWidth, kHeight));
        best = std::min(best, wallSeconds() - t0);
        if (pixels.isNull())
            return 1;
    }
    const double mean = (wallSeconds() - wall0) / kRounds, cpu = (bench::cpuSeconds() - cpu0) / kRounds;
    // The multiple of real time rests on the mean, not the best round: a mean of 5 ms is 200
    // frames a second, or 6.7x.
    std::printf("sharpenLuminance(0.4) alone, %dx%d: %.2f ms a frame (best %.2f, cpu %.2f), %.1fx real time\n", kWidth,
        kHeight, mean * 1e3, best * 1e3, cpu * 1e3, 1 / mean / kRealTime);
    return 0;
}

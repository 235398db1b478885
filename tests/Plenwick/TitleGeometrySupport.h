// Where a clip's picture lands on the disc: generated clips of many shapes, added to a project
// as the list adds them, edited, encoded as titles of a disc by production's own stream
// encoder, and read back by the ffmpeg program. The pictures are measured, never compared with
// stored ones: the black bands, the bright circle drawn round on the display, PSNR against the
// same clip prepared by ffmpeg.
#pragma once

#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/MakeDVDVideo.h"

#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "DVDLibrary/DVDLibrary.h"

#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace titlegeometry {

constexpr fftime kSecond = 1000000;

// A clip's picture as the viewer sees it (square pixels) and how it is stored.
struct Source {
    const char* name;
    int width, height; // as shown
    // The stored picture: the coded size and sample aspect, or a quarter turn kept in the
    // stream's rotation.
    int codedWidth, codedHeight;
    int sarNum = 1, sarDen = 1;
    bool phone = false;
};

inline const Source k720p { "1280x720", 1280, 720, 1280, 720 };
inline const Source k1080p { "1920x1080", 1920, 1080, 1920, 1080 };
inline const Source kVga { "640x480", 640, 480, 640, 480 };
inline const Source kPalWide { "720x576 SAR 64:45", 1024, 576, 720, 576, 64, 45 };
inline const Source kNtscNarrow { "720x480 SAR 8:9", 640, 480, 720, 480, 8, 9 };
inline const Source kPhone { "phone 1080x1920", 1080, 1920, 1920, 1080, 1, 1, true };

// Grey ground that grows lighter to the right and downwards (so that every turn and flip
// shows), a red square near the top left, and a white circle at the centre, round as shown.
inline QString pictureFilter(const Source& s)
{
    const double r = 0.35 * std::min(s.width, s.height);
    const QString inCircle = QStringLiteral("lte(hypot(X-W/2,Y-H/2),%1)").arg(r);
    const QString inSquare = QStringLiteral("between(X,W*0.08,W*0.22)*between(Y,H*0.08,H*0.22)");
    const QString ground = QStringLiteral("(45+50*X/W+35*Y/H)");
    auto plane = [&](int square) {
        return QStringLiteral("if(%1,235,if(%2,%3,%4))").arg(inCircle, inSquare).arg(square).arg(ground);
    };
    QString filter = QStringLiteral("geq=r='%1':g='%2':b='%3'").arg(plane(220), plane(40), plane(40));
    if (s.phone)
        filter += QStringLiteral(",transpose=1");
    else if (s.codedWidth != s.width || s.codedHeight != s.height)
        filter += QStringLiteral(",scale=%1:%2,setsar=%3/%4")
                      .arg(s.codedWidth)
                      .arg(s.codedHeight)
                      .arg(s.sarNum)
                      .arg(s.sarDen);
    return filter;
}

// Lossless, so that the only losses are the ones under test.
inline QStringList losslessVideo()
{
    return { "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p" };
}

inline QString fileName(const Source& s, const QString& kind)
{
    QString name = QStringLiteral("geometry-%1-%2").arg(QString::fromLatin1(s.name), kind);
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('-'));
    return name + QStringLiteral(".mp4");
}

// A phone keeps its picture on its side, with the turn that stands it up in the stream.
inline QString turnedPhone(const QString& upright, const QString& name)
{
    return testsupport::ffmpegFixture(name, { "-i", upright, "-c", "copy", "-metadata:s:v:0", "rotate=90" });
}

// 1.1 s (the list takes clips of a second or more) at 10 frames a second.
inline QString sourceClip(const Source& s)
{
    QStringList args { "-f", "lavfi", "-i",
        QStringLiteral("color=c=black:s=%1x%2:r=10:d=0.1").arg(s.width).arg(s.height), "-vf",
        pictureFilter(s) + QStringLiteral(",loop=loop=10:size=1"), "-frames:v", "11" };
    args += losslessVideo();
    if (!s.phone)
        return testsupport::ffmpegFixture(fileName(s, QStringLiteral("clip")), args);
    return turnedPhone(
        testsupport::ffmpegFixture(fileName(s, QStringLiteral("stored")), args), fileName(s, QStringLiteral("clip")));
}

// The clip prepared by ffmpeg's own filters (on the stored picture, before any turn).
inline QString preparedClip(const Source& s, const QString& kind, const QString& filter)
{
    QStringList args { "-noautorotate", "-i", sourceClip(s), "-vf", filter };
    args += losslessVideo();
    if (!s.phone)
        return testsupport::ffmpegFixture(fileName(s, kind), args);
    return turnedPhone(
        testsupport::ffmpegFixture(fileName(s, kind + QStringLiteral("-stored")), args), fileName(s, kind));
}

// ffmpeg's crop of a rectangle counted from the bottom, as the record counts.
inline QString cropFilter(const Source& s, const QRectF& crop)
{
    return QStringLiteral("crop=%1:%2:%3:%4")
        .arg(crop.width())
        .arg(crop.height())
        .arg(crop.x())
        .arg(s.codedHeight - crop.y() - crop.height());
}

struct DiscFormat {
    const char* name;
    int64_t format; // 0 NTSC, 1 PAL
    int64_t aspect; // 0 4:3, 1 16:9
    int height() const { return format == 1 ? 576 : 480; }
    double displayAspect() const { return aspect == 1 ? 16.0 / 9.0 : 4.0 / 3.0; }
    // How wide one frame pixel shows, against its height.
    double pixelAspect() const { return displayAspect() * height() / 720.0; }
};

inline const DiscFormat kNtsc43 { "NTSC 4:3", 0, 0 };
inline const DiscFormat kNtsc169 { "NTSC 16:9", 0, 1 };
inline const DiscFormat kPal43 { "PAL 4:3", 1, 0 };
inline const DiscFormat kPal169 { "PAL 16:9", 1, 1 };
inline const DiscFormat kAllFormats[] = { kNtsc43, kNtsc169, kPal43, kPal169 };

using Edit = std::function<void(LMFFMovieEffector&)>;

struct TitleOrder {
    QString path;
    Edit edit;
};

// What one title shows: the disc's frame as ffmpeg decodes it, and the preview's picture of
// the same moment (the edited frame at the record's output size).
struct TitleResult {
    QImage disc;
    QImage preview;
};

// One frame of each file as ffmpeg decodes it, in RGB (one run of the program for all).
inline std::vector<QImage> framesOf(const QStringList& files, int index, const QTemporaryDir& dir)
{
    QStringList args { "-y", "-nostdin", "-v", "error" };
    for (const QString& file : files)
        args << "-i" << file;
    QStringList pngs;
    for (int i = 0; i < files.size(); ++i) {
        pngs << dir.filePath(QStringLiteral("frame-%1-%2.png").arg(QFileInfo(files[i]).completeBaseName()).arg(i));
        args << "-map" << QStringLiteral("%1:v:0").arg(i) << "-vf" << QStringLiteral("select=eq(n\\,%1)").arg(index)
             << "-frames:v"
             << "1"
             << "-pix_fmt"
             << "rgb24" << pngs.back();
    }
    QString err;
    EXPECT_EQ(testsupport::runTool(QStringLiteral("ffmpeg"), args, nullptr, &err), 0) << err.toStdString();
    std::vector<QImage> frames;
    for (const QString& png : pngs)
        frames.push_back(QImage(png).convertToFormat(QImage::Format_RGB32));
    return frames;
}

// The edited picture the preview shows at the time.
inline QImage previewOf(const std::shared_ptr<TQMovie>& record, fftime time)
{
    const auto movie = record ? record->movie() : nullptr;
    if (!movie)
        return {};
    std::shared_ptr<LMMovieImageInterface> frame;
    movie->decodeImageAtTime(
        time, [&](const std::shared_ptr<LMMovieImageInterface>& image) { frame = image; }, true);
    if (!frame)
        return {};
    const QSizeF size = frame->outputSize();
    return frame->currentEffectImage().render(QRectF(QPointF(0, 0), size)).convertToFormat(QImage::Format_RGB32);
}

// Adds each clip to the project as the list adds a file (on a disc of this format), edits its
// record, makes it one title of a disc without menus, encodes the disc with production's own
// encoder and reads every title's frame at 0.15 s back.
inline std::vector<TitleResult> encodeTitles(
    const DiscFormat& format, const std::vector<TitleOrder>& orders, const QTemporaryDir& work)
{
    const auto project = AppDelegate::shared()->dvd();
    project->setAspectType(format.aspect);
    project->setDvdFormat(format.format);
    std::vector<pf::ObjectRef> titles;
    std::vector<std::shared_ptr<MediaData>> medias;
    for (const TitleOrder& order : orders) {
        auto media = modelfixtures::importEntry(SectionDataResource::resourceWithPath(order.path));
        EXPECT_TRUE(media) << order.path.toStdString();
        if (!media)
            return {};
        if (order.edit)
            order.edit(*media->tqmovie()->movie_effector());
        // A third of a second is enough of a still picture.
        auto pieces = media->segmentMovies();
        for (const auto& piece : pieces)
            piece->setTrimStop(piece->trimStart() + kSecond / 3);
        auto chapter = std::make_shared<production::DVDChapterVideo>();
        chapter->setMovies(pieces);
        auto title = std::make_shared<production::DVDTitleVideo>();
        title->setChapters({ chapter });
        titles.push_back(title);
        medias.push_back(media);
    }
    auto library = std::make_shared<DVDLibrary>();
    library->setFormat(format.format);
    library->setAspectType(format.aspect);
    library->setDvdBitrate(8000);
    library->setNoMenu(true);
    library->setTitles(titles);

    const QString folder = work.filePath(QStringLiteral("disc-%1-%2").arg(format.format).arg(format.aspect));
    QDir().mkpath(folder);
    MakeDVDVideo maker;
    maker.setMaxConcurrentConversions(4);
    std::atomic<bool> done { false };
    std::thread run([&] {
        maker.makeDVDVideo(library, folder);
        done = true;
    });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }, std::chrono::minutes(10)));
    run.join();
    EXPECT_FALSE(maker.isFailed()) << maker.failureText().toStdString();

    QStringList files;
    for (size_t i = 0; i < orders.size(); ++i)
        files << QDir(folder).filePath(QStringLiteral("title%1.dvd").arg(i));
    const std::vector<QImage> frames = framesOf(files, 4, work);
    std::vector<TitleResult> results;
    for (size_t i = 0; i < orders.size(); ++i) {
        const auto record = medias[i]->tqmovie();
        results.push_back({ frames[i], previewOf(record, record->trimStart() + kSecond * 15 / 100) });
    }
    return results;
}

inline double luma(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// The lit picture (anything but the black bands) and the bright circle, as rectangles of
// whole pixels from the top left.
struct Shape {
    QRect picture;
    QRect circle;
};

inline QRect spanOf(const std::vector<int>& columns, const std::vector<int>& rows, int least)
{
    auto first = [least](const std::vector<int>& counts) {
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] >= least)
                return int(i);
        return -1;
    };
    auto last = [least](const std::vector<int>& counts) {
        for (size_t i = counts.size(); i-- > 0;)
            if (counts[i] >= least)
                return int(i);
        return -1;
    };
    const int x0 = first(columns), x1 = last(columns), y0 = first(rows), y1 = last(rows);
    if (x0 < 0 || y0 < 0)
        return {};
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

inline Shape measure(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::vector<int> litColumns(static_cast<size_t>(w)), litRows(static_cast<size_t>(h));
    std::vector<int> brightColumns(static_cast<size_t>(w)), brightRows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const double l = luma(line[x]);
            if (l > 25) {
                ++litColumns[size_t(x)];
                ++litRows[size_t(y)];
            }
            if (l > 200) {
                ++brightColumns[size_t(x)];
                ++brightRows[size_t(y)];
            }
        }
    }
    // A line of the picture is lit over a good part of it; a band is dark all along.
    return { spanOf(litColumns, litRows, std::min(w, h) / 8), spanOf(brightColumns, brightRows, 3) };
}

inline std::string describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

inline bool near(const QRect& a, const QRect& b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.right() - b.right()) <= tolerance
        && std::abs(a.top() - b.top()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// The rectangle of a picture made at one size, moved into a frame of another.
inline QRect scaledRect(const QRect& r, const QSize& from, const QSize& to)
{
    const double sx = double(to.width()) / from.width(), sy = double(to.height()) / from.height();
    return QRect(QPoint(int(std::lround(r.left() * sx)), int(std::lround(r.top() * sy))),
        QPoint(int(std::lround((r.right() + 1) * sx)) - 1, int(std::lround((r.bottom() + 1) * sy)) - 1));
}

inline double psnr(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double d = luma(la[x]) - luma(lb[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.width()) * a.height());
    return mse <= 1e-9 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Width over height of the circle as the disc shows it.
inline double roundness(const QRect& circle, const DiscFormat& format)
{
    return circle.height() > 0 ? circle.width() * format.pixelAspect() / circle.height() : 0;
}

} // namespace titlegeometry

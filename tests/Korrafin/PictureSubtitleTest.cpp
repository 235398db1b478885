// Picture subtitles of a DVD title drawn on the edited frame: two subpicture streams muxed by
// spumux into a plain background, authored by dvdauthor and read back as a DVD title.
#include "DVDStreamSupport.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "ImageFilter/Image.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace dvdstreams;
using pf::image::Image;

namespace {

// Stream 0: a red 96x40 block at (200, 100), shown from 1.0 s to 2.0 s.
// Stream 1: a green 64x32 block at (400, 300), shown from 0.5 s to 2.5 s.
struct Block {
    QColor color;
    QRect rect; // top-left pixels of the 720x480 picture
    double start;
    double end;
};
const Block kBlocks[2] = {
    {QColor(255, 0, 0), QRect(200, 100, 96, 40), 1.0, 2.0},
    {QColor(0, 255, 0), QRect(400, 300, 64, 32), 0.5, 2.5},
};
const QColor kBackground(0x20, 0x40, 0x60);

QString spuTime(double seconds)
{
    return QStringLiteral("00:00:%1").arg(seconds, 5, 'f', 2, QLatin1Char('0'));
}

// The authored folder, made once per build tree; empty when a tool failed.
QString subtitleDisc()
{
    const QString root = fixtureFolder(QStringLiteral("dvd-picture-subtitles-v1"), [](const QDir& work) {
        const QString background = testsupport::ffmpegFixture(
            QStringLiteral("subtitle_background.vob"),
            {"-f", "lavfi", "-i", "color=c=0x204060:s=720x480:r=30000/1001:d=3", "-f", "lavfi", "-i",
             "anullsrc=cl=stereo:r=48000", "-target", "ntsc-dvd", "-aspect", "4:3", "-t", "3"});
        if (background.isEmpty())
            return false;
        QString input = background;
        for (int s = 0; s < 2; ++s) {
            const Block& block = kBlocks[s];
            QImage picture(block.rect.size(), QImage::Format_RGB32);
            picture.fill(block.color);
            const QString png = work.filePath(QStringLiteral("block%1.png").arg(s));
            if (!picture.save(png)) {
                ADD_FAILURE() << "cannot write " << png.toStdString();
                return false;
            }
            const QString xml = QStringLiteral("<subpictures format=\"NTSC\"><stream>\n"
                                               "<spu start=\"%1\" end=\"%2\" image=\"%3\" xoffset=\"%4\" yoffset=\"%5\"/>\n"
                                               "</stream></subpictures>\n")
                                    .arg(spuTime(block.start), spuTime(block.end), png)
                                    .arg(block.rect.x())
                                    .arg(block.rect.y());
            const QString output = work.filePath(QStringLiteral("with%1.vob").arg(s));
            const AuthorResult muxed = runSpumux(work.path(), xml, s, input, output);
            if (muxed.exitCode != 0 || !muxed.output.contains(QLatin1String("1 subtitles added"))) {
                ADD_FAILURE() << "spumux: " << muxed.output.toStdString();
                return false;
            }
            input = output;
        }
        const QString xml = QStringLiteral("<dvdauthor dest=\"disc\">\n<vmgm/>\n<titleset><titles>\n"
                                           "<video format=\"ntsc\" aspect=\"4:3\"/>\n"
                                           "<subpicture lang=\"en\"/>\n<subpicture lang=\"fr\"/>\n"
                                           "<pgc><vob file=\"%1\"/></pgc>\n"
                                           "</titles></titleset>\n</dvdauthor>\n")
                                .arg(input);
        if (!authorCleanly(work.path(), xml))
            return false;
        for (const QString& name : work.entryList(QDir::Files))
            QFile::remove(work.filePath(name));
        return true;
    });
    return root.isEmpty() ? QString() : root + QStringLiteral("/disc");
}

bool close(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

} // namespace

// The selected stream (by its DVD number, not its place in the container) is drawn inside
// its display span, where spumux put it, in the title's colours; outside the span, or when
// the other stream is selected, the frame is the bare background.
TEST(PictureSubtitles, SelectedDVDSubpictureIsDrawnOnTheEditedFrame)
{
    const QString folder = subtitleDisc();
    ASSERT_FALSE(folder.isEmpty());
    for (int selected = 0; selected < 2; ++selected) {
        SCOPED_TRACE("selected stream " + std::to_string(selected));
        const auto dvd = LMDVD::open(folder);
        ASSERT_TRUE(dvd);
        const auto sources = dvd->titleSources();
        ASSERT_EQ(sources.size(), 1u);
        auto movie = std::make_shared<LMFFMovie>();
        movie->openMedias(sources[0]->createMedias());
        ASSERT_TRUE(movie->hasVideo());
        movie->setSelectSubtitleStreams(std::set<int64_t>{selected});
        // The coded picture as it is, without the 4:3 display bars.
        movie->effector()->setDisplaySize(QSizeF(720, 480));

        const Block& shown = kBlocks[selected];
        const Block& other = kBlocks[1 - selected];
        for (const double at : {0.25, 0.75, 1.25, 1.75, 2.25, 2.75}) {
            SCOPED_TRACE("at " + std::to_string(at));
            std::shared_ptr<LMMovieImage> image;
            movie->decodeImageAtTime(fftime(at * 1e6), [&](const auto& handed) {
                image = std::dynamic_pointer_cast<LMMovieImage>(handed);
            });
            ASSERT_TRUE(image);
            const QImage out = image->currentEffectImage().render(QRectF(0, 0, 720, 480));
            ASSERT_EQ(out.size(), QSize(720, 480));
            const bool inside = at > shown.start && at < shown.end;
            const QColor centre = out.pixelColor(shown.rect.center());
            if (inside)
                EXPECT_TRUE(close(centre, shown.color, 40)) << describe(centre);
            else
                EXPECT_TRUE(close(centre, kBackground, 12)) << describe(centre);
            // Bottom-up placement: the mirror row of the block holds only the background.
            const QPoint mirror(shown.rect.center().x(), 479 - shown.rect.center().y());
            EXPECT_TRUE(close(out.pixelColor(mirror), kBackground, 12)) << describe(out.pixelColor(mirror));
            // Just outside the block's edges.
            for (const QPoint& p : {shown.rect.topLeft() - QPoint(3, 3), shown.rect.bottomRight() + QPoint(3, 3)})
                EXPECT_TRUE(close(out.pixelColor(p), kBackground, 12)) << describe(out.pixelColor(p));
            // The stream not selected never shows.
            EXPECT_TRUE(close(out.pixelColor(other.rect.center()), kBackground, 12))
                << describe(out.pixelColor(other.rect.center()));
        }
    }
}

// The title's palette reaches the subpicture decoder as text in 256 bytes of extradata,
// followed by FFmpeg's zeroed padding.
TEST(PictureSubtitles, PaletteExtradataCarriesFFmpegsPadding)
{
    const QString folder = subtitleDisc();
    ASSERT_FALSE(folder.isEmpty());
    const auto dvd = LMDVD::open(folder);
    ASSERT_TRUE(dvd);
    const auto medias = dvd->titleSources()[0]->createMedias();
    ASSERT_FALSE(medias.empty());
    int subtitles = 0;
    for (const auto& stream : medias[0]->streams()) {
        if (!stream->isPictureSubtitle())
            continue;
        ++subtitles;
        const AVCodecContext* context = stream->codecContext();
        ASSERT_TRUE(context && context->extradata);
        ASSERT_EQ(context->extradata_size, 256);
        const QByteArray text(reinterpret_cast<const char*>(context->extradata));
        EXPECT_TRUE(text.startsWith("palette:")) << text.toStdString();
        EXPECT_EQ(text.count(','), 16) << text.toStdString();
        for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i)
            ASSERT_EQ(context->extradata[256 + i], 0) << i;
    }
    EXPECT_EQ(subtitles, 2);
}

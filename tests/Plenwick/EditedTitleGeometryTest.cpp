// An edit changes only what it names. Clips of many shapes are added as the list adds them,
// edited and encoded as titles of discs of every format by production's own encoder, and
// ffmpeg reads the titles back: a colour edit keeps the unedited title's bands and edges, a
// crop in the record gives what the same crop made beforehand by ffmpeg gives, a turn or flip
// in the record what ffmpeg's own turn gives, a circle drawn round stays round on the disc's
// display, and the disc shows what the preview shows.
#include "TitleGeometrySupport.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/VideoEditWindowController.h"
#include "View/VideoEditView/VEMoviePlayerDisplayView.h"

#include "Core/MainThread.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "ListFixtures.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace titlegeometry;

namespace {

class EditedTitleGeometry : public modelfixtures::ProjectModelTest {
protected:
    QTemporaryDir m_work;
};

class EditedTitleGeometryOnEachDisc : public EditedTitleGeometry, public ::testing::WithParamInterface<DiscFormat> { };

std::string formatName(const ::testing::TestParamInfo<DiscFormat>& info)
{
    std::string name = info.param.name;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

Edit brighter()
{
    return [](LMFFMovieEffector& e) { e.setBrightness(0.55f); };
}

Edit cropTo(QRectF rect)
{
    return [rect](LMFFMovieEffector& e) { e.setCropRect(rect); };
}

// The disc shows the preview's picture: its bands and circle, moved from the output's size
// into the frame's, land where the disc has them.
void expectDiscShowsPreview(const TitleResult& title, double tolerance = 2)
{
    const Shape disc = measure(title.disc);
    const Shape preview = measure(title.preview);
    const QRect picture = scaledRect(preview.picture, title.preview.size(), title.disc.size());
    const QRect circle = scaledRect(preview.circle, title.preview.size(), title.disc.size());
    EXPECT_TRUE(near(disc.picture, picture, tolerance))
        << "picture: disc " << describe(disc.picture) << ", preview " << describe(picture);
    EXPECT_TRUE(near(disc.circle, circle, tolerance))
        << "circle: disc " << describe(disc.circle) << ", preview " << describe(circle);
}

} // namespace

// Every shape of clip, unedited and with a colour edit only: the circle is round on the
// display, the colour edit moves no band and no edge, and the disc shows the preview.
TEST_P(EditedTitleGeometryOnEachDisc, AColourEditKeepsTheUneditedShape)
{
    const DiscFormat& format = GetParam();
    const Source sources[] = { k720p, k1080p, kVga, kPalWide, kNtscNarrow, kPhone };
    std::vector<TitleOrder> orders;
    for (const Source& s : sources) {
        orders.push_back({ sourceClip(s), {} });
        orders.push_back({ sourceClip(s), brighter() });
    }
    const auto titles = encodeTitles(format, orders, m_work);
    ASSERT_EQ(titles.size(), orders.size());
    for (size_t i = 0; i < std::size(sources); ++i) {
        SCOPED_TRACE(sources[i].name);
        const TitleResult& plain = titles[2 * i];
        const TitleResult& coloured = titles[2 * i + 1];
        const Shape unedited = measure(plain.disc);
        const Shape edited = measure(coloured.disc);
        ASSERT_FALSE(unedited.circle.isEmpty());
        EXPECT_NEAR(roundness(unedited.circle, format), 1.0, 0.03) << describe(unedited.circle);
        EXPECT_NEAR(roundness(edited.circle, format), 1.0, 0.03) << describe(edited.circle);
        EXPECT_TRUE(near(edited.picture, unedited.picture, 2))
            << "bands: edited " << describe(edited.picture) << ", unedited " << describe(unedited.picture);
        EXPECT_TRUE(near(edited.circle, unedited.circle, 2))
            << "circle: edited " << describe(edited.circle) << ", unedited " << describe(unedited.circle);
        // The picture is centred on the frame.
        EXPECT_NEAR(unedited.picture.center().x(), 359.5, 1.5);
        EXPECT_NEAR(unedited.picture.center().y(), (format.height() - 1) / 2.0, 1.5);
        for (const TitleResult* title : { &plain, &coloured }) {
            SCOPED_TRACE(title == &plain ? "unedited" : "colour edit");
            expectDiscShowsPreview(*title);
        }
    }
}

// A crop in the record against the same crop made beforehand by ffmpeg, each added unedited.
TEST_P(EditedTitleGeometryOnEachDisc, ACropInTheRecordIsTheFileCroppedBeforehand)
{
    const DiscFormat& format = GetParam();
    struct Case {
        Source source;
        QRectF crop; // from the bottom, in stored pixels
    };
    const Case cases[] = {
        { k720p, QRectF(100, 150, 800, 450) },
        { kPalWide, QRectF(60, 200, 400, 300) },
        { kVga, QRectF(200, 100, 320, 320) },
        { k1080p, QRectF(0, 0, 1440, 1080) },
    };
    std::vector<TitleOrder> orders;
    for (const Case& c : cases) {
        orders.push_back({ sourceClip(c.source), cropTo(c.crop) });
        const QString kind = QStringLiteral("crop-%1x%2+%3+%4")
                                 .arg(c.crop.width())
                                 .arg(c.crop.height())
                                 .arg(c.crop.x())
                                 .arg(c.crop.y());
        orders.push_back({ preparedClip(c.source, kind, cropFilter(c.source, c.crop)), {} });
    }
    const auto titles = encodeTitles(format, orders, m_work);
    ASSERT_EQ(titles.size(), orders.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].source.name);
        const TitleResult& cropped = titles[2 * i];
        const TitleResult& reference = titles[2 * i + 1];
        const double db = psnr(cropped.disc, reference.disc);
        std::printf("%s, %s crop: %.1f dB\n", format.name, cases[i].source.name, db);
        EXPECT_GE(db, 35.0);
        expectDiscShowsPreview(cropped);
    }
}

// A quarter or half turn, or a flip, in the record against ffmpeg's own turn of the file.
TEST_P(EditedTitleGeometryOnEachDisc, ATurnOrFlipInTheRecordIsTheFileTurnedBeforehand)
{
    const DiscFormat& format = GetParam();
    struct Case {
        const char* name;
        Edit edit;
        const char* filter;
    };
    const Case cases[] = {
        { "a quarter turn left", [](LMFFMovieEffector& e) { e.setRotate(90); }, "transpose=2" },
        { "a quarter turn right", [](LMFFMovieEffector& e) { e.setRotate(270); }, "transpose=1" },
        { "a half turn", [](LMFFMovieEffector& e) { e.setRotate(180); }, "hflip,vflip" },
        { "mirrored", [](LMFFMovieEffector& e) { e.setHflip(true); }, "hflip" },
        { "upside down", [](LMFFMovieEffector& e) { e.setVflip(true); }, "vflip" },
    };
    // Square and wide pixels alike; the wide ones on half the formats keeps the run short.
    std::vector<Source> sources { k720p };
    if (format.aspect == format.format)
        sources.push_back(kPalWide);
    std::vector<TitleOrder> orders;
    for (const Source& s : sources)
        for (const Case& c : cases) {
            orders.push_back({ sourceClip(s), c.edit });
            orders.push_back(
                { preparedClip(s, QString::fromLatin1(c.filter).replace(QLatin1Char(','), QLatin1Char('-')),
                      QString::fromLatin1(c.filter)),
                    {} });
        }
    const auto titles = encodeTitles(format, orders, m_work);
    ASSERT_EQ(titles.size(), orders.size());
    for (size_t i = 0; i < orders.size() / 2; ++i) {
        SCOPED_TRACE(sources[i / std::size(cases)].name);
        SCOPED_TRACE(cases[i % std::size(cases)].name);
        const TitleResult& turned = titles[2 * i];
        const TitleResult& reference = titles[2 * i + 1];
        const double db = psnr(turned.disc, reference.disc);
        std::printf("%s, %s %s: %.1f dB\n", format.name, sources[i / std::size(cases)].name,
            cases[i % std::size(cases)].name, db);
        EXPECT_GE(db, 35.0);
        EXPECT_NEAR(roundness(measure(turned.disc).circle, format), 1.0, 0.03);
        expectDiscShowsPreview(turned);
    }
}

// A phone's portrait clip (its turn stored in the stream) and a square crop of it with a colour
// edit: round, centred, as the preview shows it.
TEST_P(EditedTitleGeometryOnEachDisc, APhoneClipStandsUpRightAndRound)
{
    const DiscFormat& format = GetParam();
    const Edit squareAndBrighter = [](LMFFMovieEffector& e) {
        e.setCropRect(QRectF(420, 0, 1080, 1080));
        e.setBrightness(0.55f);
    };
    const auto titles
        = encodeTitles(format, { { sourceClip(kPhone), {} }, { sourceClip(kPhone), squareAndBrighter } }, m_work);
    ASSERT_EQ(titles.size(), 2u);
    for (const TitleResult& title : titles) {
        SCOPED_TRACE(&title == &titles[0] ? "whole" : "square crop");
        const Shape shape = measure(title.disc);
        EXPECT_NEAR(roundness(shape.circle, format), 1.0, 0.03) << describe(shape.circle);
        EXPECT_NEAR(shape.circle.center().x(), 359.5, 1.5);
        EXPECT_NEAR(shape.circle.center().y(), (format.height() - 1) / 2.0, 1.5);
        expectDiscShowsPreview(title);
    }
    // The whole clip stands: taller than wide on the display, the red square at its top left.
    const Shape whole = measure(titles[0].disc);
    EXPECT_GT(whole.picture.height(), whole.picture.width() * format.pixelAspect());
    const QRgb square = titles[0].disc.pixel(
        whole.picture.topLeft() + QPoint(whole.picture.width() * 15 / 100, whole.picture.height() * 15 / 100));
    EXPECT_GT(qRed(square), 160);
    EXPECT_LT(qGreen(square), 100);
}

INSTANTIATE_TEST_SUITE_P(Formats, EditedTitleGeometryOnEachDisc, ::testing::ValuesIn(kAllFormats), formatName);

// The menu's moving title picture shows the title's edited picture: placed as the preview
// places it, the circle round on the menu's square pixels.
TEST_F(EditedTitleGeometry, TheMenusMovingTitlePictureShowsThePreviewsPicture)
{
    struct Case {
        int64_t aspect;
        Source source;
        Edit edit;
    };
    const Case cases[] = {
        { 1, kPhone, {} },
        { 1, kVga, brighter() },
        { 0, k720p, {} },
        { 0, kPalWide, cropTo(QRectF(60, 200, 400, 300)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.name);
        // A clip takes the menu's size of the disc's shape when it is added.
        AppDelegate::shared()->dvd()->setAspectType(c.aspect);
        const QSizeF canvas = AppDelegate::shared()->dvd()->dvdVideoSize();
        auto media = modelfixtures::importEntry(SectionDataResource::resourceWithPath(sourceClip(c.source)));
        ASSERT_TRUE(media);
        if (c.edit)
            c.edit(*media->tqmovie()->movie_effector());
        // An item of the menu's own shape, without corners or frame, shows the whole picture.
        auto item = std::make_shared<DVDPageItem>();
        item->setFrame(QRectF(QPointF(40, 40), canvas / 2));
        item->setUseFrame(false);
        item->setHasShadow(false);
        item->setTitleRoundValue(0);
        item->setMedia(media);
        const QImage picture = item->imageAtTime(0).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(QSizeF(picture.size()), canvas / 2);
        // The still clip shows the same picture at the item's moment (5.5 s into the loop).
        const QImage shown = previewOf(media->tqmovie(), media->tqmovie()->trimStart() + kSecond / 2);

        const Shape onMenu = measure(picture);
        const Shape onPreview = measure(shown);
        EXPECT_TRUE(near(onMenu.picture, scaledRect(onPreview.picture, shown.size(), picture.size()), 2))
            << "picture: menu " << describe(onMenu.picture) << ", preview " << describe(onPreview.picture);
        EXPECT_TRUE(near(onMenu.circle, scaledRect(onPreview.circle, shown.size(), picture.size()), 2))
            << "circle: menu " << describe(onMenu.circle) << ", preview " << describe(onPreview.circle);
        if (!c.edit) {
            EXPECT_NEAR(double(onMenu.circle.width()) / onMenu.circle.height(), 1.0, 0.03);
        }
    }
}

namespace {

// The user's road: the clip added to the list, edited in the video sheet of the real main window,
// the disc made from the window's own disc object by production's encoder.
class EditedTitleTrial : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
        m_sheet = m_controller->videoEditController();
        ASSERT_TRUE(m_sheet);
        // The player area roomy enough to measure the preview to about a pixel of the frame.
        auto* area = m_sheet->window()->findChild<QWidget*>(QStringLiteral("playerArea"));
        ASSERT_TRUE(area);
        area->setFixedSize(1000, 600);
    }
    void TearDown() override
    {
        if (m_sheet && m_sheet->window()->isVisible())
            m_sheet->doneVideoEdit();
        m_sheet.reset();
        ListWindowTest::TearDown();
    }

    void click(const QString& name)
    {
        auto* button = m_sheet->control<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void type(const QString& field, const QString& text)
    {
        auto* edit = m_sheet->control<QLineEdit>(field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The edited preview as the sheet paints it, cut to the picture.
    QImage preview()
    {
        auto* view = m_sheet->effectPlayerView();
        const QRect picture = view->pictureRect().toAlignedRect();
        return view->grab().toImage().copy(picture).convertToFormat(QImage::Format_RGB32);
    }

    std::shared_ptr<VideoEditWindowController> m_sheet;
    QTemporaryDir m_work;
};

} // namespace

// The two titles of the user trial: a brightness change alone on an NTSC 16:9 disc, and a
// crop to 800 x 450 with a brightness change on a PAL 16:9 disc. Each comes out with the
// geometry of the sheet's preview.
TEST_F(EditedTitleTrial, TitlesComeOutAsTheSheetPreviewsThem)
{
    struct Case {
        DiscFormat format;
        bool crop;
    };
    for (const Case& c : { Case { kNtsc169, false }, Case { kPal169, true } }) {
        SCOPED_TRACE(c.format.name);
        const auto project = m_delegate->dvd();
        project->setAspectType(c.format.aspect);
        project->setDvdFormat(c.format.format);
        project->setUseNoMenu(true);
        auto clip = modelfixtures::importEntry(SectionDataResource::resourceWithPath(sourceClip(k720p)));
        ASSERT_TRUE(clip);
        show({ listfixtures::pageOf({ listfixtures::titleOf({ clip }) }) });
        m_sheet->updateWindowWithMedia(clip);
        m_sheet->pause();
        ASSERT_TRUE(testsupport::processEventsUntil([&] {
            const auto frame = m_sheet->player()->currentMovieImage();
            return frame && !frame->originSize().isEmpty();
        }));
        pf::MainThread::processEvents();

        // Brightness a little up on the crop page's slider; the crop typed into its fields.
        click(QStringLiteral("editSegment1"));
        auto* brightness = m_sheet->control<QSlider>(QStringLiteral("brightness"));
        ASSERT_TRUE(brightness);
        brightness->setFocus();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(brightness, Qt::Key_PageUp);
        if (c.crop) {
            type(QStringLiteral("cropWidthField"), QStringLiteral("800"));
            type(QStringLiteral("cropHeightField"), QStringLiteral("450"));
        }
        const auto effector = clip->tqmovie()->movie_effector();
        EXPECT_NEAR(effector->brightness(), 0.55f, 0.001f);
        EXPECT_EQ(effector->cropRect().size(), c.crop ? QSizeF(800, 450) : QSizeF(1280, 720));

        // The preview shows the edit on the trim page's whole player area.
        click(QStringLiteral("editSegment0"));
        ASSERT_TRUE(testsupport::processEventsUntil([&] {
            const auto frame = std::dynamic_pointer_cast<LMMovieImage>(m_sheet->player()->currentMovieImage());
            return frame && std::fabs(frame->brightness() - effector->brightness()) < 1e-4
                && frame->cropRect() == effector->cropRect();
        }));
        pf::MainThread::processEvents();
        const QImage shown = preview();
        click(QStringLiteral("doneVideoEdit"));

        m_controller->disc().flushDVDResourceBeforeEdit();
        const auto library = m_controller->disc().getDVDObj();
        ASSERT_EQ(library->titles().size(), 1u);
        const QString folder = m_work.filePath(QString::fromLatin1(c.format.name).replace(' ', '-').replace(':', '-'));
        QDir().mkpath(folder);
        MakeDVDVideo maker;
        std::atomic<bool> done { false };
        std::thread run([&] {
            maker.makeDVDVideo(library, folder);
            done = true;
        });
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }, std::chrono::minutes(5)));
        run.join();
        ASSERT_FALSE(maker.isFailed()) << maker.failureText().toStdString();
        const QImage disc = framesOf({ QDir(folder).filePath(QStringLiteral("title0.dvd")) }, 4, m_work).front();
        ASSERT_EQ(disc.size(), QSize(720, c.format.height()));

        // A widget pixel of the preview is about one and a half of the frame's.
        const Shape onDisc = measure(disc);
        const Shape onSheet = measure(shown);
        const QRect picture = scaledRect(onSheet.picture, shown.size(), disc.size());
        const QRect circle = scaledRect(onSheet.circle, shown.size(), disc.size());
        EXPECT_TRUE(near(onDisc.picture, picture, 3))
            << "picture: disc " << describe(onDisc.picture) << ", sheet " << describe(picture);
        EXPECT_TRUE(near(onDisc.circle, circle, 3))
            << "circle: disc " << describe(onDisc.circle) << ", sheet " << describe(circle);
        // The crop from the lower left cuts the circle; whole, it is round.
        if (!c.crop) {
            EXPECT_NEAR(roundness(onDisc.circle, c.format), 1.0, 0.03);
        }
    }
}

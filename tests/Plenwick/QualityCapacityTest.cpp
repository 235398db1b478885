// The quality pop-up, the projected size and the capacity bar, the custom-size dialog driven
// with keys and clicks, and the length of list entries, over a project installed on the
// delegate. One hour of material is a still picture entry of 3600 s, which needs no clip.
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/MainWindowQuality.h"
#include "View/CustomCapacityView.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace {

using modelfixtures::kSecond;

// The length comes from the stored picture duration, so a test can state any number of seconds
// exactly.
std::shared_ptr<MediaData> pictureEntry(double seconds)
{
    auto media = std::make_shared<MediaData>();
    media->setIsImageData(true);
    media->setImageDataDuration(seconds);
    return media;
}

std::shared_ptr<DVDPage> menuPage(double seconds)
{
    auto page = std::make_shared<DVDPage>();
    page->setMenuDuration(seconds);
    return page;
}

// A movie-less entry whose kept parts last the given seconds, in a range of `section` seconds
// (none when not a number).
std::shared_ptr<MediaData> keptEntry(std::vector<double> kept, double section)
{
    auto media = modelfixtures::entryKeeping(kept);
    // NaN marks the absent range. It compares unequal even to itself, so it has to be tested with
    // isnan.
    if (!std::isnan(section)) {
        auto range = std::make_shared<MediaSectionItem>();
        // The range starts at 5 s instead of 0, so a length taken from the end time alone would
        // come out 5 s too long: a section of 30 runs from 5 s to 35 s.
        range->setStartTimeInMedia(5 * kSecond);
        range->setEndTimeInMedia(5 * kSecond + fftime(section * kSecond));
        media->setSectionItem(range);
    }
    return media;
}

// Holds the two pop-ups and the capacity bar as plain widgets, without a main window, and connects
// them through a MainWindowQuality that works on the delegate installed by the base.
class QualityCapacityTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        // The delegate is installed and the disc-size pop-up filled before MainWindowQuality is
        // constructed over them.
        MainWindowQuality::fillDvdModelPopButton(&m_model);
        m_view.resize(400, 34);
        m_quality = std::make_unique<MainWindowQuality>(&m_popUp, &m_view, &m_model);
    }
    void TearDown() override
    {
        // Destroyed while the delegate is still installed; the base's TearDown then clears the
        // shared one.
        m_quality.reset();
        ProjectModelTest::TearDown();
    }

    // One list page with one title of the entries; the disc's menu pages as given.
    void setProject(std::vector<std::shared_ptr<MediaData>> media, std::vector<std::shared_ptr<DVDPage>> menus = {})
    {
        // Both lists are replaced, so nothing of an earlier project remains, and leaving out the
        // menus empties the disc's pages. The bitrate and the no-menu switch stay as they were.
        auto title = std::make_shared<DVDTitleData>();
        title->setMediaDataArray(std::move(media));
        auto page = std::make_shared<DVDPageData>();
        page->setTitleDataArray({ title });
        m_delegate->dateResource()->setDvdPageArray({ page });
        m_delegate->dvd()->setPageArray(std::move(menus));
    }

    QComboBox m_popUp;
    QComboBox m_model;
    CustomCapacityView m_view;
    // Declared after the widgets it points to, so that it is also destroyed before them if
    // TearDown has not released it.
    std::unique_ptr<MainWindowQuality> m_quality;
};

TEST_F(QualityCapacityTest, ProjectedSizeTextAndFill)
{
    struct Case {
        const char* what;
        double mediaSeconds;
        std::vector<double> menus;
        bool noMenu;
        int64_t bitrate;
        int model;
        int64_t bytes;
        const char* text;
    };
    // The byte counts follow one line: 0.288 GiB plus 0.000414 GiB per kbps for an hour of
    // material, cut to whole bytes. 4000 kbps gives 1.944 GiB, which is 2087354105 bytes. The rate
    // is held between 500 and 8000 for this. The text counts in millions of bytes and rounds, so
    // 531502202 becomes 532.
    const Case cases[] = {
        { "one hour at 4000 on D5", 3600, {}, false, 4000, 0, 2087354105, "Need Spend DVD Space: 2087 MB" },
        { "D9 scales the fill only", 3600, {}, false, 4000, 1, 2087354105, "Need Spend DVD Space: 2087 MB" },
        { "300 counts as 500", 3600, {}, false, 300, 0, 531502202, "Need Spend DVD Space: 532 MB" },
        { "9000 counts as 8000", 3600, {}, false, 9000, 0, 3865470566, "Need Spend DVD Space: 3865 MB" },
        { "menu pages add their durations", 3000, { 400, 200 }, false, 4000, 0, 2087354105,
            "Need Spend DVD Space: 2087 MB" },
        { "no menu: pages do not count", 3000, { 400, 200 }, true, 4000, 0, 1739461754,
            "Need Spend DVD Space: 1739 MB" },
        { "nothing at all", 0, {}, false, 4000, 0, 0, "Need Spend DVD Space: 0 MB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<DVDPage>> pages;
        // 3000 s of media with menus of 400 s and 200 s make the same hour as the first case,
        // hence the same size; counting the repeated page twice would add 400 s.
        for (double seconds : c.menus)
            pages.push_back(menuPage(seconds));
        // A page listed twice counts once.
        if (!pages.empty())
            pages.push_back(pages.front());
        std::vector<std::shared_ptr<MediaData>> media;
        if (c.mediaSeconds > 0)
            media.push_back(pictureEntry(c.mediaSeconds));
        setProject(media, pages);
        m_delegate->dvd()->setUseNoMenu(c.noMenu);
        m_delegate->dvd()->setDvdBitrate(c.bitrate);
        m_model.setCurrentIndex(c.model);
        m_quality->changeCapacityValue();

        EXPECT_EQ(m_quality->totalUsedSpace(), c.bytes);
        EXPECT_EQ(m_view.showString(), QString::fromLatin1(c.text));
        // The index in the disc-size pop-up picks the capacity. The bytes needed do not depend on
        // it, just the share of the bar they fill.
        const double capacity = c.model == 0 ? 4.7e9 : 8.3e9;
        EXPECT_FLOAT_EQ(m_view.capacityValue(), float(double(c.bytes) / capacity));
        EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), c.bitrate) << "the project keeps its own rate";
    }
    setProject({ pictureEntry(3600) });
    m_delegate->dvd()->setDvdBitrate(4000);
    m_model.setCurrentIndex(0);
    m_quality->changeCapacityValue();
    // 2087354105 bytes on 4.7e9 are 0.444 of the disc.
    EXPECT_NEAR(m_view.capacityValue(), 0.444, 0.001);

    // The disc-size pop-up recomputes on its own.
    m_model.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it. changeCapacityValue is not called here: the handler must do the work.
    emit m_model.activated(1);
    EXPECT_NEAR(m_view.capacityValue(), 0.444 * 4.7 / 8.3, 0.001);
}

TEST_F(QualityCapacityTest, QualityMenuSelectsTheProjectRateAndAppliesItems)
{
    struct Case {
        int64_t bitrate;
        int index;
        const char* shown;
        int count;
    };
    // Five fixed rates take the places 0 to 4, the separator is 5, and the custom entry comes
    // last. A rate that is not among the five gets an item of its own at 6, which makes eight
    // items. The match is exact: 3999 is not taken for 4000.
    const Case cases[] = {
        { 8000, 0, "Higher", 7 },
        { 6000, 1, "High", 7 },
        { 4000, 2, "Standard", 7 },
        { 2000, 3, "Smaller", 7 },
        { 500, 4, "Lower", 7 },
        { 300, 6, "300 kbps", 8 },
        { 3999, 6, "3999 kbps", 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitrate);
        m_delegate->dvd()->setDvdBitrate(c.bitrate);
        m_quality->setDvdQualityMenu();
        ASSERT_EQ(m_popUp.count(), c.count);
        EXPECT_EQ(m_popUp.currentIndex(), c.index);
        EXPECT_EQ(m_popUp.currentText(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(m_popUp.itemText(5).isEmpty()) << "a separator after the fixed rates";
        EXPECT_EQ(m_popUp.itemText(c.count - 1), QStringLiteral("Custom Size"));
    }

    // Picking items: a fixed rate, then the project's own rate again.
    setProject({ pictureEntry(3600) });
    m_delegate->dvd()->setDvdBitrate(300);
    m_quality->setDvdQualityMenu();
    // Place 1 is the fixed rate of 6000 kbps, or 2.772 GiB for the hour.
    emit m_popUp.activated(1);
    EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), 6000);
    EXPECT_EQ(m_quality->totalUsedSpace(), 2976412336);
    EXPECT_EQ(m_popUp.itemText(6), QStringLiteral("300 kbps")) << "the menu is rebuilt only on request";
    // The item carries its own rate: it brings back 300 although the project stood at 6000 in the
    // meantime. The size is then that of 500 kbps, the lower limit.
    emit m_popUp.activated(6);
    EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), 300);
    EXPECT_EQ(m_quality->totalUsedSpace(), 531502202);
}

TEST_F(QualityCapacityTest, CustomSizeDialogClampsAndAppliesAtOnce)
{
    setProject({ pictureEntry(3600) });
    m_delegate->dvd()->setDvdBitrate(4000);
    m_quality->setDvdQualityMenu();

    struct Typed {
        const char* text;
        int64_t megabytes;
        int64_t bitrate;
    };
    // The size that 4000 kbps gives comes back one lower: both conversions truncate.
    const Typed typed[] = { { "2087", 2087, 3999 }, { "99999", 3865, 7998 }, { "10", 532, 501 }, { "junk", 532, 501 } };
    // The checks sit in a callback, which would pass unnoticed if it were never called.
    bool ran = false;
    // The runner takes the place of the dialog's modal loop: it shows the dialog, drives its
    // controls and returns, so no user is needed.
    m_quality->setModalRunner([&](QDialog& dialog) {
        ran = true;
        dialog.show();
        // For one hour the limits are the rounded sizes at 500 and 8000 kbps, and the starting
        // value is the size at the project's 4000.
        EXPECT_EQ(m_quality->minQualityValue(), 532);
        EXPECT_EQ(m_quality->maxQualityValue(), 3865);
        EXPECT_EQ(m_quality->qualityValue(), 2087);
        EXPECT_EQ(m_quality->customQualityField()->text(), QStringLiteral("2087"));
        EXPECT_EQ(m_quality->customBitrateLabel()->text(), QStringLiteral("4000 Kbps"));
        EXPECT_EQ(m_quality->customQualitySlider()->minimum(), 532);
        EXPECT_EQ(m_quality->customQualitySlider()->maximum(), 3865);

        for (const Typed& t : typed) {
            SCOPED_TRACE(t.text);
            QLineEdit* field = m_quality->customQualityField();
            // Selecting the old text first makes the typed characters replace it instead of adding
            // to it.
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(t.text));
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(m_quality->qualityValue(), t.megabytes);
            EXPECT_EQ(m_quality->customQualitySlider()->value(), int(t.megabytes));
            EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), t.bitrate) << "applied while the dialog is open";
            EXPECT_EQ(m_quality->customBitrateLabel()->text(), QStringLiteral("%1 Kbps").arg(t.bitrate));
            // None of these rates is a fixed one, so the pop-up must have been rebuilt with the
            // project's own item at place 6 while the dialog was open.
            EXPECT_EQ(m_popUp.currentIndex(), 6);
            EXPECT_EQ(m_popUp.currentText(), QStringLiteral("%1 kbps").arg(t.bitrate));
        }

        // The slider moves the size and the rate with it.
        QSlider* slider = m_quality->customQualitySlider();
        slider->setFocus();
        // One step to the right from the 532 that the last typed row left.
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(m_quality->qualityValue(), 533);
        // The expected rate comes from the same conversion, so this checks that slider and project
        // agree, not the formula itself.
        EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), m_quality->p_dvdSizeToBitrate(533));

        // A size typed but not yet entered is taken by OK.
        QLineEdit* field = m_quality->customQualityField();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("2087"));
        // Return was not pressed, so the click has to commit the text before the dialog closes.
        QTest::mouseClick(m_quality->customQualityOkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // The custom entry is the last item, wherever the project's own rate has moved it.
    emit m_popUp.activated(m_popUp.count() - 1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), 3999);
    EXPECT_EQ(m_popUp.currentText(), QStringLiteral("3999 kbps"));
    EXPECT_EQ(m_quality->totalUsedSpace(), MainWindowQuality::projectedBytes(3600, 3999));
}

TEST_F(QualityCapacityTest, CustomSizeWithAlmostNoMaterialStaysEncodable)
{
    // 0.4 s: every size rounds to 0 MB, whose rate would be negative.
    setProject({ pictureEntry(0.4) });
    m_delegate->dvd()->setDvdBitrate(4000);
    m_quality->setModalRunner([&](QDialog& dialog) {
        EXPECT_EQ(m_quality->minQualityValue(), 0);
        EXPECT_EQ(m_quality->maxQualityValue(), 0);
        // Zero bytes lie below the fixed share of 0.288 GiB per hour, so the conversion yields a
        // rate below zero.
        EXPECT_LT(m_quality->p_dvdSizeToBitrate(0), 0);
        dialog.reject();
    });
    m_quality->openCustomDvdQualityWnd();
    // The dialog was rejected, yet the rate no longer is 4000: it rests at the lower limit of 500,
    // not at the negative value.
    EXPECT_EQ(m_delegate->dvd()->dvdBitrate(), 500);
}

TEST_F(QualityCapacityTest, EntryLengthIsKeptPartsWithinTheRange)
{
    // Stands for "no range" in the cases below, as keptEntry takes it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> kept;
        double section;
        bool chapterPiece;
        double seconds;
    };
    // The kept parts are added up and then limited by the range: 25 and 15 make 40 s, cut to 30 s
    // by the first range and left whole by the 50 s one.
    const Case cases[] = {
        { "chapter piece of 40 s kept in a 30 s range", { 25, 15 }, 30, true, 30 },
        { "chapter piece shorter than its range", { 25, 15 }, 50, true, 40 },
        { "clip longer than its range", { 12 }, 10, false, 10 },
        { "no range: what is kept", { 7.5 }, nan, false, 7.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto media = keptEntry(c.kept, c.section);
        media->setIsSubMedia(c.chapterPiece);
        EXPECT_DOUBLE_EQ(MainWindowQuality::totalMediaDataTime(media), c.seconds);
    }

    // A clip of several chapter pieces sums each piece within its own range, whatever the
    // clip itself holds.
    auto clip = keptEntry({ 100 }, 100);
    clip->setSubMediaArray({ keptEntry({ 25, 15 }, 30), keptEntry({ 20 }, 50) });
    // The first piece counts 30 of its 40 s and the second its full 20 s. Limiting the sum
    // instead, 60 s against ranges of 80 s, would give 60, and the clip's own trims 100.
    EXPECT_DOUBLE_EQ(MainWindowQuality::totalMediaDataTime(clip), 50);

    // Pictures count their own duration in the total; menus are added.
    setProject({ clip, pictureEntry(4.5) }, { menuPage(15) });
    EXPECT_DOUBLE_EQ(m_quality->p_dvdTotalVideoTime(), 50 + 4.5 + 15);
}

TEST_F(QualityCapacityTest, MediaInListMeansATitleWithMedia)
{
    // A new project's list has one empty page.
    m_delegate->dateResource()->setDvdPageArray({ std::make_shared<DVDPageData>() });
    EXPECT_FALSE(MainWindowQuality::hasMediaInList());
    // Even without entries setProject creates a title, so this is the step between a page with no
    // title and a title with media.
    setProject({});
    EXPECT_FALSE(MainWindowQuality::hasMediaInList());
    setProject({ pictureEntry(3) });
    EXPECT_TRUE(MainWindowQuality::hasMediaInList());
}

// --- the bar's pixels

bool isFill(QRgb pixel)
{
    // The fill runs from yellow to red, which changes mainly the green share; red stays high and
    // blue low along the bar, so green is not tested.
    return qRed(pixel) > 200 && qBlue(pixel) < 90;
}

bool isEmptyGroove(QRgb pixel)
{
    // The red limits of the two checks do not overlap, so a pixel cannot pass as both, though it
    // may be neither.
    return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

TEST(CustomCapacityViewTest, FillFollowsTheValue)
{
    CustomCapacityView view;
    view.resize(400, 34);
    const QRectF content = view.contentRect();
    // The 400x34 widget loses 5 pixels at the left and right and 4 above and below.
    EXPECT_EQ(content, QRectF(5, 4, 390, 26));
    // The probed row is 22, in the lower part of the bar. No text has been set, so none can cover
    // the pixels read there.
    const int y = int(content.top() + content.height() * 0.7);
    auto at = [&](const QImage& image, double share) {
        return image.pixel(int(content.left() + share * content.width()), y);
    };

    struct Case {
        float value;
        bool leftFilled;
        bool rightFilled;
    };
    // The probes at a quarter and three quarters of the width lie on either side of a half-full
    // bar's edge. A value above 1 must fill the bar and no more.
    const Case cases[] = { { 0, false, false }, { 0.5f, true, false }, { 1.3f, true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        view.setCapacityValue(c.value);
        const QImage image = view.grab().toImage();
        EXPECT_EQ(isFill(at(image, 0.25)), c.leftFilled);
        // Checked beside the fill, so that a pixel of some third colour fails as well.
        EXPECT_EQ(isEmptyGroove(at(image, 0.25)), !c.leftFilled);
        EXPECT_EQ(isFill(at(image, 0.75)), c.rightFilled);
        EXPECT_EQ(isEmptyGroove(at(image, 0.75)), !c.rightFilled);
        if (c.value > 1) {
            // Yellow at the left end, red at the right: the gradient stays within the path.
            const QRgb left = at(image, 0.03);
            // The shares 0.03 and 0.97 land on columns 16 and 383, just inside the two ends.
            const QRgb right = at(image, 0.97);
            EXPECT_GT(qGreen(left), 190);
            EXPECT_LT(qGreen(right), 80);
        }
    }
}

TEST(CustomCapacityViewTest, TextSitsAtTheRightEnd)
{
    CustomCapacityView view;
    view.resize(400, 34);
    const QRectF content = view.contentRect();
    const QString text = QStringLiteral("Need Spend DVD Space: 2087 MB");
    // Measured with the font the view itself names, so the expected left edge follows the font
    // installed on the machine.
    const QSizeF size = CustomCapacityView::textSize(text, CustomCapacityView::textFont());
    // Rows about the middle, inside the groove (its rounded ends show what is behind the bar).
    auto lightPixels = [&](const QImage& image, double fromX, double toX) {
        int count = 0;
        // Columns nearer than 12 pixels to either end are skipped, and nine rows around the middle
        // are counted.
        for (int x = int(std::max(fromX, content.left() + 12)); x < int(std::min(toX, content.right() - 12)); ++x)
            for (int y = int(content.center().y()) - 4; y <= int(content.center().y()) + 4; ++y)
                if (qGray(image.pixel(x, y)) > 170)
                    ++count;
        return count;
    };

    // The bar is kept empty because its yellow fill is light enough to be counted as text.
    view.setCapacityValue(0);
    // Without text there must be no light pixel at all, so what is counted below comes from the
    // text.
    EXPECT_EQ(lightPixels(view.grab().toImage(), content.left(), content.right()), 0);
    view.setShowString(text);
    const QImage image = view.grab().toImage();
    // The text ends 10 pixels before the right edge of the content, so its left edge follows from
    // its width.
    const double textLeft = content.right() - size.width() - 10;
    EXPECT_GT(lightPixels(image, textLeft, content.right() - 10), 20);
    // One pixel is left free for the smoothed edge of the first letter.
    EXPECT_EQ(lightPixels(image, content.left(), textLeft - 1), 0);
}

} // namespace

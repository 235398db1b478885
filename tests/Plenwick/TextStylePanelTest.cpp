// The text style panel and the shadow panel, hosted by the title editor in the real main window
// offscreen: loading a text into the controls, the fill, outline and backdrop actions, the
// shadow fields' ranges, typing several lines, undo and redo of style changes, and the font
// menu's faces.
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/TitleTextEditWindowController.h"
#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"

#include "MenuItemEditorFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QUndoStack>

namespace {

using editorfixtures::textItemOf;

// m_panel and m_shadow are plain pointers taken from m_editor, so they are of use only while the
// fixture holds it, between SetUp and TearDown. A test acts on a widget or calls one of the
// editor's actions, then reads the outcome back from the item, its text source or the undo stack.
class TextStylePanel : public editorfixtures::MenuItemEditorTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because m_menu is used on the next line and is not set here.
        MenuItemEditorTest::SetUp();
        m_editor = m_menu->titleTextEditController();
        m_panel = m_editor->textEditView();
        m_shadow = m_editor->shadowControlView();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null panel.
        ASSERT_TRUE(m_panel && m_shadow);
    }
    void TearDown() override
    {
        // The fixture's share of the editor is given up before the base class tears down, so it
        // does not keep the editor alive beyond that.
        m_editor.reset();
        MenuItemEditorTest::TearDown();
    }

    // A text title edited in the title window.
    std::shared_ptr<DVDPageItem> edit(const std::function<void(EffectTextImage&)>& style = {})
    {
        auto item = textItemOf(DVDPageItem::TextTitle, { 300, 240 }, QStringLiteral("Styled"));
        // The style goes on before the item is shown, so the load below already sees it. An empty
        // function means a plain text and has to be tested for, since calling it would throw.
        if (style)
            style(*item->textSource());
        show({ item }, item);
        m_editor->updateWndSettingWhenEditTitleMedia();
        return item;
    }

    void type(QLineEdit* field, const QString& text)
    {
        // setText() does not send editingFinished(), which Qt keeps for Return or loss of focus,
        // so the signal is sent by hand. That way the field needs neither focus nor a visible
        // window.
        field->setText(text);
        emit field->editingFinished();
    }

    std::shared_ptr<TitleTextEditWindowController> m_editor;
    TextStylePanelView* m_panel = nullptr;
    ShadowControlView* m_shadow = nullptr;
};

} // namespace

TEST_F(TextStylePanel, StartsWithTheDefaultsBeforeAnyItem)
{
    EXPECT_EQ(m_panel->fontButton->currentIndex(), 0);
    EXPECT_GT(m_panel->fontButton->count(), 0);
    EXPECT_FLOAT_EQ(m_editor->fontSizeSliderValue(), 50);
    // This is the panel's own starting state and not that of a plain text, which loads with kind 0
    // and the single colour well showing.
    EXPECT_EQ(m_panel->fillCategory->currentText(), "Gradient");
    EXPECT_FALSE(m_panel->fillGradientStartColorWell->isHidden());
    EXPECT_TRUE(m_panel->fillColorWell->isHidden());
    EXPECT_FALSE(m_panel->outlineCheckBox->isChecked());
    EXPECT_FALSE(m_panel->outlineSlider->isEnabled());
    // The slider holds a usable width even while it is disabled, ready for when the outline is
    // switched on.
    EXPECT_FLOAT_EQ(m_editor->outlineSliderValue(), 20);
    EXPECT_FALSE(m_panel->backdropCheckBox->isChecked());
    EXPECT_FALSE(m_panel->backFilletSlider->isEnabled());
    EXPECT_EQ(m_panel->backdropCategory->count(), 2);
    // The radius is a fraction, while the slider counts in hundredths: position 80 is written as
    // 0.8 in a later test.
    EXPECT_FLOAT_EQ(m_editor->backFilletSliderValue(), 0.3f);
    // Nothing was written: no item was current.
    EXPECT_EQ(m_editor->undoManager()->count(), 0);
}

TEST_F(TextStylePanel, LoadingShowsTheTextsFillOutlineAndBackdrop)
{
    struct Case {
        const char* name;
        std::function<void(EffectTextImage&)> style;
        // Index in the fill pop-up, which also decides the visible controls: 0 is a colour, 1 a
        // gradient, 2 a picture.
        int fill;
        bool outline;
        bool backdrop;
        // Looked at only when backdrop is true; without a backdrop the test does not say which of
        // its wells is showing.
        bool backdropPicture;
    };
    // Declared ahead of the table because the picture case captures it by reference and runs
    // later, inside the loop.
    QImage picture(QSize(10, 10), QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    const Case cases[] = {
        { "plain", {}, 0, false, false, false },
        { "gradient with outline",
            [](EffectTextImage& t) {
                t.setTextFillType(EffectTextImage::FillGradient);
                t.setTextGradient(pf::Gradient(QList<QColor> { Qt::green, Qt::magenta }));
                t.setHasOutline(true);
                t.setOutlineWidth(33);
                t.setTextOutlineColor(Qt::red);
            },
            1, true, false, false },
        { "picture fill on a picture backdrop",
            [&](EffectTextImage& t) {
                t.setTextFillType(EffectTextImage::FillImage);
                t.setTextImage(picture);
                t.setBackgroundType(EffectTextImage::BackgroundImage);
                t.setBackgroundImage(picture);
            },
            2, false, true, true },
        { "colour backdrop",
            [](EffectTextImage& t) {
                t.setBackgroundType(EffectTextImage::BackgroundColor);
                t.setBackgroundColor(Qt::darkGreen);
            },
            0, false, true, false },
        { "clear colour backdrop counts as none",
            [](EffectTextImage& t) {
                // The kind is a colour, but its alpha is 0, so nothing would be visible and the
                // check box is expected to stay off.
                t.setBackgroundType(EffectTextImage::BackgroundColor);
                t.setBackgroundColor(Qt::transparent);
            },
            0, false, false, false },
    };
    // The cases share one panel, so each load also has to clear what the one before it left. The
    // colour backdrop case follows the picture case and expects fill 0 and an empty fill picture
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = edit(c.style);
        auto text = item->textSource();
        EXPECT_EQ(m_panel->textStringField->toPlainText(), "Styled");
        EXPECT_EQ(m_panel->fontButton->currentText(), text->textFont().family());
        // 60 differs from the 50 shown before any item, so a slider that was never loaded would
        // fail here.
        EXPECT_FLOAT_EQ(m_editor->fontSizeSliderValue(), 60);
        EXPECT_EQ(m_panel->fillCategory->currentIndex(), c.fill);
        // The three checks together allow one kind of control at a time: for fill 1 the colour
        // well and the picture are hidden and the gradient's end well is visible.
        EXPECT_EQ(m_panel->fillColorWell->isHidden(), c.fill != 0);
        EXPECT_EQ(m_panel->fillGradientEndColorWell->isHidden(), c.fill != 1);
        EXPECT_EQ(m_panel->fillImageView->isHidden(), c.fill != 2);
        if (c.fill == 1) {
            EXPECT_EQ(m_panel->fillGradientStartColorWell->color(), QColor(Qt::green));
            EXPECT_EQ(m_panel->fillGradientEndColorWell->color(), QColor(Qt::magenta));
        }
        EXPECT_EQ(m_panel->fillImageView->image().isNull(), c.fill != 2);
        EXPECT_EQ(m_panel->outlineCheckBox->isChecked(), c.outline);
        EXPECT_EQ(m_panel->outlineSlider->isEnabled(), c.outline);
        EXPECT_EQ(m_panel->outlineColorWell->isEnabled(), c.outline);
        // Width and colour are compared only with the outline on; what the disabled controls show
        // otherwise is left open.
        if (c.outline) {
            EXPECT_FLOAT_EQ(m_editor->outlineSliderValue(), 33);
            EXPECT_EQ(m_panel->outlineColorWell->color(), QColor(Qt::red));
        }
        EXPECT_EQ(m_panel->backdropCheckBox->isChecked(), c.backdrop);
        EXPECT_EQ(m_panel->backdropCategory->isEnabled(), c.backdrop);
        EXPECT_EQ(m_panel->backFilletSlider->isEnabled(), c.backdrop);
        if (c.backdrop) {
            EXPECT_EQ(m_panel->backdropColorWell->isHidden(), c.backdropPicture);
            EXPECT_EQ(m_panel->backdropImageView->isHidden(), !c.backdropPicture);
            EXPECT_EQ(m_panel->backdropCategory->currentIndex(), c.backdropPicture ? 1 : 0);
        }
        // Loading writes nothing.
        EXPECT_EQ(m_editor->undoManager()->count(), 0);
        // The unchecked box comes from the colour's alpha alone: the text must still have its
        // colour kind after loading. The name is wrapped in a std::string because a plain
        // character pointer has no starts_with().
        if (std::string(c.name).starts_with("clear")) {
            EXPECT_EQ(text->backgroundType(), EffectTextImage::BackgroundColor);
        }
    }
}

TEST_F(TextStylePanel, FillAndBackdropChoicesWriteTheirKindsAtOnce)
{
    auto item = edit();
    auto text = item->textSource();

    emit m_panel->fillCategory->activated(2);
    m_panel->fillCategory->setCurrentIndex(2);
    // In Qt a change of index from code does not send activated(), so the action is called
    // directly. It takes no argument, so the pop-up has to be on the new kind first.
    m_editor->fillCategoryChangeAction();
    EXPECT_EQ(text->textFillType(), EffectTextImage::FillImage);
    EXPECT_FALSE(m_panel->fillImageView->isHidden());

    // Both wells are filled before the kind changes, because the gradient written by the action is
    // expected to hold their colours, start first and end second.
    m_panel->fillGradientStartColorWell->setColor(Qt::yellow);
    m_panel->fillGradientEndColorWell->setColor(Qt::blue);
    m_panel->fillCategory->setCurrentIndex(1);
    m_editor->fillCategoryChangeAction();
    EXPECT_EQ(text->textFillType(), EffectTextImage::FillGradient);
    EXPECT_EQ(text->textGradient(), pf::Gradient(QList<QColor> { Qt::yellow, Qt::blue }));

    // Backdrop on with a colour, off keeps colour and picture, on again takes the pop-up's kind.
    QImage picture(QSize(6, 6), QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Set on the text itself and not through the panel, so the later checks show that switching
    // the backdrop off and on does not touch it.
    text->setBackgroundImage(picture);
    // The check box takes its colour from the well, so the well is set before the click.
    m_panel->backdropColorWell->setColor(Qt::darkRed);
    QTest::mouseClick(m_panel->backdropCheckBox, Qt::LeftButton);
    EXPECT_EQ(text->backgroundType(), EffectTextImage::BackgroundColor);
    EXPECT_EQ(text->backgroundColor(), QColor(Qt::darkRed));
    EXPECT_TRUE(m_panel->backFilletSlider->isEnabled());
    QTest::mouseClick(m_panel->backdropCheckBox, Qt::LeftButton);
    EXPECT_EQ(text->backgroundType(), EffectTextImage::BackgroundNone);
    EXPECT_EQ(text->backgroundColor(), QColor(Qt::darkRed));
    EXPECT_EQ(text->backgroundImage(), picture);
    EXPECT_FALSE(m_panel->backdropCategory->isEnabled());
    // An index can be set on a disabled pop-up too. The click that follows then finds kind 1, so
    // the backdrop comes back as a picture and not as the earlier dark red.
    m_panel->backdropCategory->setCurrentIndex(1);
    QTest::mouseClick(m_panel->backdropCheckBox, Qt::LeftButton);
    EXPECT_EQ(text->backgroundType(), EffectTextImage::BackgroundImage);
    EXPECT_EQ(text->backgroundImage(), picture);
    EXPECT_FALSE(m_panel->backdropImageView->isHidden());

    // The outline check box writes its state, colour and width.
    m_panel->outlineColorWell->setColor(Qt::green);
    QTest::mouseClick(m_panel->outlineCheckBox, Qt::LeftButton);
    EXPECT_TRUE(text->hasOutline());
    EXPECT_EQ(text->textOutlineColor(), QColor(Qt::green));
    // Nothing in this test has set a width yet, so this is the 20 the slider starts with.
    EXPECT_FLOAT_EQ(text->outlineWidth(), 20);
    // setValue() sends valueChanged() when the value differs, so moving the slider from code is
    // enough to write the width.
    m_panel->outlineSlider->setValue(45);
    EXPECT_FLOAT_EQ(text->outlineWidth(), 45);

    // Slider position 80 is written as 80 / 100 = 0.8.
    m_panel->backFilletSlider->setValue(80);
    EXPECT_FLOAT_EQ(text->backgroundRadius(), 0.8f);
}

TEST_F(TextStylePanel, PicturesFromFilesAndDropsAreNormalisedAndShown)
{
    auto item = edit();
    auto text = item->textSource();
    // Width and height differ, so swapped sides or a forced square would show up in the size
    // checks.
    QImage picture(QSize(12, 9), QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    const QString path = m_dir.filePath(QStringLiteral("fill.png"));
    // The rest of the test reads this file, so a failed save ends it here.
    ASSERT_TRUE(picture.save(path));
    // Replaces the file dialog with a function that returns a fixed path. It holds path by
    // reference, so it can be called only while this test is running.
    TextStyleEditing::setImageOpenPanel([&](QWidget*) { return path; });
    m_editor->chooseFillImageAction();
    EXPECT_EQ(text->textImage().size(), QSize(12, 9));
    EXPECT_EQ(m_panel->fillImageView->image().size(), QSize(12, 9));
    // The kind is not changed by a chosen file.
    EXPECT_EQ(text->textFillType(), EffectTextImage::FillColor);

    // An unreadable file clears the picture.
    const QString broken = testsupport::writeFile(m_dir, QStringLiteral("broken.png"), "not a picture");
    // The file exists and has a picture's name, but its content cannot be decoded, so this covers
    // a failed load and not a missing file.
    TextStyleEditing::setImageOpenPanel([&](QWidget*) { return broken; });
    m_editor->backdropChooseImageAction();
    EXPECT_TRUE(text->backgroundImage().isNull());
    EXPECT_TRUE(m_panel->backdropImageView->image().isNull());

    // A dropped picture switches the backdrop to a picture.
    m_editor->setTextBackgroundImage(picture);
    EXPECT_EQ(text->backgroundType(), EffectTextImage::BackgroundImage);
    // Comparing one pixel's colour instead of whole images leaves the stored pixel format free to
    // differ from that of the source.
    EXPECT_EQ(text->backgroundImage().pixelColor(3, 3), QColor(10, 200, 30));
    EXPECT_EQ(m_panel->backdropImageView->image().size(), QSize(12, 9));
}

TEST_F(TextStylePanel, ShadowFieldsKeepTheirRanges)
{
    auto item = edit();
    struct Case {
        const char* name;
        QLineEdit* field;
        const char* typed;
        // Run after the text has been entered, and reads the item as it is then, so it can be
        // written before the shadow colour is set.
        std::function<void()> check;
    };
    // A value outside a range stops at the nearer end and does not wrap: 400 degrees becomes 360
    // and not 40, -5 becomes 0 and not 355, an offset of 12 becomes 10. A fraction of blur is cut
    // off and not rounded, so 7.9 gives 7.
    const Case cases[] = {
        { "angle above", m_shadow->shadowAngleField_, "400",
            [&] {
                EXPECT_EQ(item->shadowAngleValue(), 360);
                EXPECT_EQ(m_shadow->shadowAngleField_->text(), QStringLiteral("360°"));
            } },
        { "angle below", m_shadow->shadowAngleField_, "-5",
            [&] {
                EXPECT_EQ(item->shadowAngleValue(), 0);
                EXPECT_EQ(m_shadow->shadowAngleField_->text(), QStringLiteral("0°"));
            } },
        { "blur above", m_shadow->blurField, "150", [&] { EXPECT_EQ(item->shadowBlursizeValue(), 100); } },
        { "blur fraction", m_shadow->blurField, "7.9", [&] { EXPECT_EQ(item->shadowBlursizeValue(), 7); } },
        { "offset above", m_shadow->offsetField, "12", [&] { EXPECT_FLOAT_EQ(item->shadowOffsetValue(), 10); } },
        { "offset below", m_shadow->offsetField, "-11", [&] { EXPECT_FLOAT_EQ(item->shadowOffsetValue(), -10); } },
        { "opacity above", m_shadow->opacityField, "1.5",
            [&] { EXPECT_EQ(item->shadowColor(), QColor::fromRgbF(0.2, 0.4, 0.6, 1.0)); } },
        { "opacity half", m_shadow->opacityField, "0.5",
            [&] {
                // The tolerance leaves room for alpha held in 8 bits, where 0.5 becomes 128 / 255,
                // about 0.502.
                EXPECT_NEAR(item->shadowColor().alphaF(), 0.5, 0.01);
                // Only the alpha may change with the opacity; red stays at 0.2 * 255 = 51.
                EXPECT_EQ(item->shadowColor().red(), QColor::fromRgbF(0.2, 0.4, 0.6).red());
            } },
    };
    // The starting alpha of 0.3 matches neither opacity case, so a field that wrote nothing could
    // not pass. The other parts give the colour that both cases expect to keep.
    m_editor->setShadowColor(QColor::fromRgbF(0.2, 0.4, 0.6, 0.3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.field, QString::fromLatin1(c.typed));
        c.check();
    }
    // The shadow is not undoable.
    EXPECT_EQ(m_editor->undoManager()->count(), 0);
}

TEST_F(TextStylePanel, LoadingTheShadowAndPickingAColourResetsTheOpacity)
{
    auto item = edit();
    item->setShadowAngleValue(30);
    item->setShadowBlursizeValue(6);
    item->setShadowOffsetValue(-2);
    item->setShadowColor(QColor::fromRgbF(1, 0, 0, 0.25));
    // The values above went straight to the item after it was loaded, so the panel has to be told
    // to read them again.
    m_editor->updateShadowAttributes();
    EXPECT_EQ(m_editor->shadowAngleValue(), 30);
    EXPECT_EQ(m_shadow->shadowAngleField_->text(), QStringLiteral("30°"));
    EXPECT_FLOAT_EQ(m_editor->shadowBlursizeValue(), 6);
    EXPECT_FLOAT_EQ(m_editor->shadowOffset(), -2);
    // Opacity has no value of its own on the item: it is the alpha of the shadow colour.
    EXPECT_NEAR(m_editor->shadowOpacityValue(), 0.25, 0.01);

    m_shadow->shadowColorWell->setColor(QColor::fromRgbF(0, 0, 1, 0.7));
    // The signal is sent by hand, with the well already set to the same colour, as it would be
    // after a pick.
    emit m_shadow->shadowColorWell->colorPicked(m_shadow->shadowColorWell->color());
    // The opacity control returns to 1 while the item takes the picked colour with its own alpha
    // of 0.7, so the two differ after a pick.
    EXPECT_FLOAT_EQ(m_editor->shadowOpacityValue(), 1.0f);
    EXPECT_NEAR(item->shadowColor().alphaF(), 0.7, 0.01);
    EXPECT_EQ(item->shadowColor().blue(), 255);

    QTest::mouseClick(m_shadow->shadowCheckBox, Qt::LeftButton);
    // Compared with the box and not with a fixed value, so the test does not depend on whether the
    // shadow was on before the click.
    EXPECT_EQ(item->hasShadow(), m_shadow->shadowCheckBox->isChecked());
}

TEST_F(TextStylePanel, ReturnAndTabGoIntoTheTextWhichReCentresTheItem)
{
    auto item = edit();
    const QPointF centre = item->frame().center();
    const double height = item->frame().height();
    // Qt gives a widget keyboard focus only once its window is visible.
    m_editor->window()->show();
    QPlainTextEdit* field = m_panel->textStringField;
    field->setFocus();
    // Keys insert at the cursor, so it is moved behind "Styled" first; from the start of the text
    // the expected string would come out differently.
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("two"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(item->textSource()->textString(), "Styled\ntwo\t");
    // A second line adds height, but margins do not grow with it, so the test asks for half as
    // much again and not for double.
    EXPECT_GT(item->frame().height(), height * 1.5);
    // The frame has to grow evenly to both sides, or the title would wander over the page while it
    // is being typed.
    EXPECT_NEAR(item->frame().center().x(), centre.x(), 1e-6);
    EXPECT_NEAR(item->frame().center().y(), centre.y(), 1e-6);
    // Typing is not undoable in the title editor.
    EXPECT_EQ(m_editor->undoManager()->count(), 0);
    m_editor->window()->hide();
}

TEST_F(TextStylePanel, UndoAndRedoOfAFontChangeResizeTheItemAgain)
{
    auto item = edit();
    auto text = item->textSource();
    // A copy taken before the change, against which the undone font is compared.
    const QFont before = text->textFont();
    const QSizeF small = item->frame().size();
    // Twice the loaded size of 60. The one undo() below has to bring back the old font, so this
    // move must make a single step on the stack.
    m_panel->sizeSlider->setValue(120);
    EXPECT_EQ(EffectTextImage::fontPointSize(text->textFont()), 120);
    const QSizeF big = item->frame().size();
    EXPECT_GT(big.height(), small.height() * 1.5);
    const QPointF centre = item->frame().center();

    m_editor->undoManager()->undo();
    EXPECT_EQ(text->textFont(), before);
    // The sizes are compared exactly: undo and redo have to resize the frame along with the font,
    // not only restore the font.
    EXPECT_EQ(item->frame().size(), small);
    // The centre was taken from the enlarged frame, so this shows that shrinking back also happens
    // around the middle.
    EXPECT_NEAR(item->frame().center().x(), centre.x(), 1e-6);
    m_editor->undoManager()->redo();
    EXPECT_EQ(EffectTextImage::fontPointSize(text->textFont()), 120);
    EXPECT_EQ(item->frame().size(), big);
}

TEST_F(TextStylePanel, TheFontMenuShowsEachFaceAndTheChosenNameInTheNormalFace)
{
    edit();
    FontPopUpButton* fonts = m_panel->fontButton;
    ASSERT_GT(fonts->count(), 0);
    // Called directly, so the faces are put in without a real pop-up having to open.
    m_editor->menuWillOpen();
    // Both sides pass through QFont, so the families are compared in the same form. The assertion
    // stops at the first wrong entry instead of reporting every font on the system.
    for (int i = 0; i < fonts->count(); ++i)
        ASSERT_EQ(fonts->itemData(i, Qt::FontRole).value<QFont>().family(), QFont(fonts->itemText(i)).family());
    m_editor->menuDidClose();
    // An invalid value means the entry has no font of its own, so the closed button draws the
    // chosen name in the widget's normal font.
    EXPECT_FALSE(fonts->itemData(fonts->currentIndex(), Qt::FontRole).isValid());
    if (fonts->count() > 1) {
        // Any row but the current one will do, which takes at least two fonts.
        const int other = fonts->currentIndex() == 0 ? 1 : 0;
        EXPECT_TRUE(fonts->itemData(other, Qt::FontRole).isValid());
    }
}

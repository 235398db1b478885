/*
 * Checks the EventHelper predicates on real Qt events and the choice of font in FontHelper. For
 * the events, QTest sends key presses and clicks to a widget that puts every predicate to each
 * press and stores the answers, which the tests then compare with what they expect. The stored
 * answers pile up until they are cleared, so a test that reuses the view clears them before the
 * next action.
 */
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/EventHelper.h"
#include "AppExtention/Function/FontHelper.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace EventHelper;

namespace {

// One row for each recorded event. The view fills it by position, so the order of the fields must
// match the order of its calls.
struct Answers {
    QEvent::Type type;
    bool single, doubleClick, command, shift, del, left, right, down, up;
};

// Asks every test of every input event QTest delivers.
class RecordingView : public QWidget {
public:
    std::vector<Answers> answers;

protected:
    bool event(QEvent* e) override
    {
        // Releases are not recorded, so a plain mouse click leaves exactly one row.
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            answers.push_back(
                { e->type(), kzIsClickSingle(*e), kzIsClickDouble(*e), kzIsMaskCommand(*e), kzIsMaskShift(*e),
                    kzIsKeyDelete(*e), kzIsKeyLeft(*e), kzIsKeyRight(*e), kzIsKeyDown(*e), kzIsKeyUp(*e) });
            break;
        default:
            break;
        }
        // The event still goes on to QWidget; recording doesn't consume it.
        return QWidget::event(e);
    }
};

} // namespace

TEST(EventHelper, KeyMapping)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool command, shift, del, left, right, down, up;
    };
    // Backspace and Delete both count as delete. Control counts as command, while Meta and Alt
    // count as neither command nor shift. Modifiers don't hide the key: Control+Shift+Left is
    // command, shift and left at once.
    const Case cases[] = {
        { Qt::Key_Backspace, Qt::NoModifier, false, false, true, false, false, false, false },
        { Qt::Key_Delete, Qt::NoModifier, false, false, true, false, false, false, false },
        { Qt::Key_Left, Qt::NoModifier, false, false, false, true, false, false, false },
        { Qt::Key_Right, Qt::NoModifier, false, false, false, false, true, false, false },
        { Qt::Key_Down, Qt::NoModifier, false, false, false, false, false, true, false },
        { Qt::Key_Up, Qt::NoModifier, false, false, false, false, false, false, true },
        { Qt::Key_A, Qt::ControlModifier, true, false, false, false, false, false, false },
        { Qt::Key_A, Qt::ShiftModifier, false, true, false, false, false, false, false },
        { Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, true, true, false, true, false, false, false },
        { Qt::Key_A, Qt::MetaModifier | Qt::AltModifier, false, false, false, false, false, false, false },
    };
    RecordingView view;
    for (const Case& c : cases) {
        view.answers.clear();
        QTest::keyClick(&view, c.key, c.modifiers);
        // QTest presses the modifier keys first.
        ASSERT_FALSE(view.answers.empty()) << c.key;
        // The last row belongs to the key itself: Control+Shift+Left is delivered as Control,
        // Shift, then Left.
        const Answers& a = view.answers.back();
        const auto name = QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_FALSE(a.single || a.doubleClick) << name;
        EXPECT_EQ(a.command, c.command) << name;
        EXPECT_EQ(a.shift, c.shift) << name;
        EXPECT_EQ(a.del, c.del) << name;
        EXPECT_EQ(a.left, c.left) << name;
        EXPECT_EQ(a.right, c.right) << name;
        EXPECT_EQ(a.down, c.down) << name;
        EXPECT_EQ(a.up, c.up) << name;
    }
}

TEST(EventHelper, PressIsASingleClickAndDoubleClickTheDouble)
{
    RecordingView view;
    view.resize(50, 50);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    ASSERT_EQ(view.answers.size(), 1u);
    EXPECT_TRUE(view.answers[0].single);
    EXPECT_FALSE(view.answers[0].doubleClick);
    EXPECT_TRUE(view.answers[0].command);
    EXPECT_FALSE(view.answers[0].del);

    view.answers.clear();
    // A simulated double click also sends ordinary presses. Their number is left open: each row is
    // judged by its own event type, and only the count of double clicks is fixed at one.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    int doubles = 0;
    for (const Answers& a : view.answers) {
        EXPECT_EQ(a.single, a.type == QEvent::MouseButtonPress);
        EXPECT_EQ(a.doubleClick, a.type == QEvent::MouseButtonDblClick);
        EXPECT_TRUE(a.shift);
        doubles += a.doubleClick;
    }
    EXPECT_EQ(doubles, 1);
}

TEST(FontHelper, NamedFamilyOrTheSystemFont)
{
    const QString system = CommonFunction::systemFont(13).family();
    struct Case {
        const char* name;
        double size;
        const char* family; // null: the system font
        int pixels;
    };
    // Sizes are rounded to the nearest pixel, 13.4 to 13 and 12.6 to 13. Zero becomes 1, as Qt
    // accepts only pixel sizes above zero.
    const Case cases[] = {
        { "DejaVu Serif", 13.4, "DejaVu Serif", 13 },
        { "Liberation Mono", 20, "Liberation Mono", 20 },
        { "No Such Font", 13, nullptr, 13 },
        // A fontconfig alias, not a family.
        { "Times New Roman", 12.6, nullptr, 13 },
        { "", 9, nullptr, 9 },
        { "DejaVu Serif", 0, "DejaVu Serif", 1 },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // A font the table relies on must be installed; its absence is reported as a failure and
        // the remaining cases still run.
        if (c.family && !QFontDatabase::hasFamily(name)) {
            ADD_FAILURE() << "fixture font missing: " << c.name;
            continue;
        }
        if (!c.family && QFontDatabase::hasFamily(name))
            continue; // really installed here
        const QFont font = FontHelper::kz_fontWithName(name, c.size);
        // QFont::family() returns the name asked for, not the family matched to it. The fallback
        // must therefore set the system family's name; a font that kept the unknown name would
        // fail here.
        EXPECT_EQ(font.family(), c.family ? name : system) << c.name;
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.name;
    }
}

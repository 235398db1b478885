// The user's own button pictures and the kind of template buttons.
#include "ArchiveLayout.h"
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/ButtonType.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/ProjectFolder.h"

#include "Core/KeyedArchive.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuItem.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using archivelayout::ArchiveLayout;
using archivelayout::layoutOf;
using modelfixtures::ProjectModelTest;

// No file is made at this path, so the button serves only tests that do not ask for its picture.
std::shared_ptr<DVDLibraryButtonResource> templateButton(const QString& name)
{
    auto button = std::make_shared<DVDLibraryButtonResource>();
    button->setName(name);
    button->setPath(QStringLiteral("buttons/") + name + QStringLiteral(".png"));
    return button;
}

// Has a type but no file source, which is enough where only name, type or identity counts.
std::shared_ptr<CustomButtonImageResource> customButton(int64_t type)
{
    auto button = std::make_shared<CustomButtonImageResource>();
    button->setType(type);
    return button;
}

// A 40 x 20 picture painted in one colour.
QString writePicture(const QTemporaryDir& dir, const QString& name, const QColor& color)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // saved. A named painter would still be active on the image at that point.
    QPainter(&image).fillRect(image.rect(), color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

// The archive is handed out before decoding, so the caller has it even if reading fails. A null
// result has already been recorded as a failure, but callers must still check it before use.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<pf::Object>& object, QByteArray* archive = nullptr)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(object), &error);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    if (archive)
        *archive = data;
    auto back = pf::KeyedUnarchiver::unarchivedObject<T>(data, &error);
    EXPECT_NE(back, nullptr) << error.toStdString();
    return back;
}

} // namespace

TEST(ButtonType, KindFollowsTheNameOfATemplateButtonAndTheTypeOfACustomOne)
{
    // The two sorts of button number their kinds differently: play is 11 for a template button and
    // 2 for a custom one. A custom button's name follows from its type: 1 gives "12-pre", 2 gives
    // "12-play", and other values such as 0 and 7 give "12-next". A template name that matches no
    // kind, such as "03-home", reports type 13 like a next button, yet isNext is false for it.
    struct Case {
        std::shared_ptr<DVDLibraryButtonResource> button;
        const char* name;
        bool play, prev, next;
        int64_t type;
    };
    const std::vector<Case> cases = {
        { templateButton(QStringLiteral("03-play")), "03-play", true, false, false, 11 },
        { templateButton(QStringLiteral("03-pre")), "03-pre", false, true, false, 12 },
        { templateButton(QStringLiteral("03-next")), "03-next", false, false, true, 13 },
        { templateButton(QStringLiteral("03-home")), "03-home", false, false, false, 13 },
        // The user's own pictures answer their own type and a name made from it.
        { customButton(1), "12-pre", false, true, false, 1 },
        { customButton(2), "12-play", true, false, false, 2 },
        { customButton(0), "12-next", false, false, true, 0 },
        { customButton(7), "12-next", false, false, true, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->name(), QString::fromLatin1(c.name));
        // Reading the name by key must give the same answer as the direct call.
        EXPECT_EQ(c.button->valueForKey(QStringLiteral("name")).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(ButtonType::isPlay(c.button), c.play);
        EXPECT_EQ(ButtonType::isPrev(c.button), c.prev);
        EXPECT_EQ(ButtonType::isNext(c.button), c.next);
        EXPECT_EQ(ButtonType::type(c.button), c.type);
    }
    // A null button is allowed and gives 0, which is also the type of a new custom button, so the
    // number alone does not tell the two apart.
    EXPECT_EQ(ButtonType::type(nullptr), 0);
    EXPECT_FALSE(ButtonType::isPlay(nullptr));

    // The authoring library finds a custom play button by its name as well.
    auto menu = std::make_shared<DVDMenu>();
    auto item = std::make_shared<DVDMenuItem>();
    item->setButtonResource(customButton(2));
    menu->setItems({ item });
    // The kind is given without the number in front: "play" finds the button named "12-play".
    EXPECT_EQ(menu->buttonForButtonType(QStringLiteral("play")), item);
    EXPECT_EQ(menu->buttonForButtonType(QStringLiteral("pre")), nullptr);
}

TEST_F(ProjectModelTest, CustomButtonReadsItsFileOnEveryCallAndUnreadableFilesGiveNoPicture)
{
    const QString path = writePicture(m_dir, QStringLiteral("mine.png"), Qt::red);
    auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
    ASSERT_TRUE(button->fileSource());
    EXPECT_EQ(button->fileSource()->path(), path);
    EXPECT_EQ(button->type(), 0);

    // Through the template button's interface, as the page and the authoring library call it.
    std::shared_ptr<DVDLibraryButtonResource> asTemplate = button;
    // Called through a base pointer, so the custom button's own image() has to be reached by
    // virtual dispatch.
    QImage first = asTemplate->image();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(40, 20));
    EXPECT_EQ(first.pixelColor(20, 10), QColor(Qt::red));

    // Overwrites the file at the same path. The button is not told, so a cached picture would
    // still be red.
    writePicture(m_dir, QStringLiteral("mine.png"), Qt::blue);
    EXPECT_EQ(asTemplate->image().pixelColor(20, 10), QColor(Qt::blue)) << "read anew on every call";

    // Seven bytes are fewer than the 8-byte PNG signature, so the rest cannot be recognised as a
    // picture.
    QFile(path).resize(7);
    EXPECT_TRUE(asTemplate->image().isNull()) << "a damaged file";
    QFile::remove(path);
    EXPECT_TRUE(asTemplate->image().isNull()) << "a missing file";
    EXPECT_TRUE(std::make_shared<CustomButtonImageResource>()->image().isNull()) << "no file at all";
}

TEST(CustomButtonImageResource, EqualOnlyToItself)
{
    // Both have the same type and therefore the same name, and the template button below shares
    // that name too. Equality must go by identity and not by these values.
    auto one = customButton(2);
    auto same = customButton(2);
    std::shared_ptr<DVDLibraryButtonResource> asTemplate = one;
    EXPECT_TRUE(asTemplate->isEqualToResource(one));
    EXPECT_FALSE(asTemplate->isEqualToResource(same));
    EXPECT_FALSE(asTemplate->isEqualToResource(templateButton(QStringLiteral("12-play"))));
    EXPECT_FALSE(asTemplate->isEqualToResource(nullptr));
}

TEST_F(ProjectModelTest, CustomButtonArchivesOnlyItsFileAndType)
{
    const QString path = writePicture(m_dir, QStringLiteral("mine.png"), Qt::green);
    auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
    button->setType(1);
    // The name set here is dropped: after the round trip it is "12-pre", made from type 1.
    button->setName(QStringLiteral("ignored"));
    EXPECT_EQ(button->allCoderKeys(), (QStringList { QStringLiteral("fileSource"), QStringLiteral("type") }));

    QByteArray archive;
    auto back = roundTrip<CustomButtonImageResource>(button, &archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), 1);
    EXPECT_EQ(back->name(), QStringLiteral("12-pre"));
    ASSERT_TRUE(back->fileSource());
    // The file source keeps its saved file name through the archive, so a copy stored under that
    // name can still be found.
    EXPECT_EQ(back->fileSource()->savedFileName(), button->fileSource()->savedFileName());
    EXPECT_EQ(back->fileSource()->path(), path);
    EXPECT_EQ(back->path(), QString()) << "the template button's path is not stored";

    const ArchiveLayout layout = layoutOf(archive, QStringLiteral("CustomButtonImageResource"));
    EXPECT_EQ(layout.classChain,
        (QStringList { QStringLiteral("CustomButtonImageResource"), QStringLiteral("DVDLibraryButtonResource"),
            QStringLiteral("DVDLibraryResourceCoder"), QStringLiteral("DLCodingObject"), QStringLiteral("NSObject") }));
    // The button's own entry holds its two keys and nothing else (the file source's entry
    // has a name of its own).
    const std::vector<QStringList> buttonEntries = layout.entriesWith(QStringLiteral("fileSource"));
    ASSERT_EQ(buttonEntries.size(), 1u);
    EXPECT_EQ(buttonEntries[0], (QStringList { QStringLiteral("fileSource"), QStringLiteral("type") }));

    auto copy = button->copyAs<CustomButtonImageResource>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), 1);
    // This compares pointers: the copy shares the file source with the original, so a change to
    // that object is seen through both buttons.
    EXPECT_EQ(copy->fileSource(), button->fileSource());
}

TEST_F(ProjectModelTest, CustomButtonPictureIsKeptInTheProjectFolder)
{
    const QString path = writePicture(m_dir, QStringLiteral("mine.png"), Qt::magenta);
    auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
    button->setType(2);
    // Puts the button within reach of the roots below, through which saving and loading find its
    // file source.
    m_delegate->dvd()->setCustomButtonImageResourceArray({ button });
    const ProjectFolder::Roots roots { m_delegate->dateResource(), m_delegate->dvd() };
    const QString folder = m_dir.filePath(QStringLiteral("project"));
    const ProjectFolder::SaveResult saved = ProjectFolder::save(folder, roots);
    ASSERT_TRUE(saved.written) << saved.error.toStdString();
    EXPECT_TRUE(saved.problems.isEmpty()) << saved.problems.join(QLatin1Char('\n')).toStdString();

    // With the original gone, the picture can only come from the project folder.
    ASSERT_TRUE(QFile::remove(path));
    // Saving alone does not switch the button to the copy, so there is no picture until the file
    // sources are loaded.
    EXPECT_TRUE(button->image().isNull());
    // Works on the objects already in memory: the same button gets its picture back without being
    // decoded again.
    ProjectFolder::loadFileSources(folder, roots);
    EXPECT_EQ(button->image().pixelColor(20, 10), QColor(Qt::magenta));
}

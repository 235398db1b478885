/*
 * Loads two pictures through DVDMenuBackgroundResource::resourceWithPath, one on each side of its
 * size limit: a large JPEG must come back at its full dimensions, while a PNG claiming far more
 * must give null and log the refusal.
 */
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "support/PictureFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(UserBackgroundPicture, ACameraPhotoIsTakenAPictureClaimingTooMuchIsRefused)
{
    const QString photo = testsupport::bigPhotoJpeg();
    ASSERT_FALSE(photo.isEmpty());
    auto user = DVDMenuBackgroundResource::resourceWithPath(photo);
    ASSERT_NE(user, nullptr) << "a 40-megapixel photo is above Qt's default allocation limit, not above ours";
    EXPECT_EQ(user->backgroundImage().size(), QSize(testsupport::kBigPhotoWidth, testsupport::kBigPhotoHeight));

    QTemporaryDir dir;
    // 40000 by 40000 is 1600 million pixels, 40 times the 40-megapixel photo above.
    const QString huge
        = testsupport::writeFile(dir, QStringLiteral("huge.png"), testsupport::pngClaimingSize(40000, 40000));
    testsupport::MessageLog log;
    EXPECT_EQ(DVDMenuBackgroundResource::resourceWithPath(huge), nullptr);
    EXPECT_TRUE(log.text().contains(QStringLiteral("picture refused"))) << log.text().toStdString();
}

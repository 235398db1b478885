// Fixtures of the project-model tests: an installed delegate with fresh project roots, small
// generated clips (two audio tracks of different tones, chapters, sizes and lengths at the
// import limits), a subtitle file and a stand-in slideshow section.
#pragma once

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace modelfixtures {

constexpr int64_t kSecond = 1000000;

// 4 s of 320x240 video at 10 fps, a key frame every 0.5 s (thumbnails show key frames), with
// two audio tracks: 440 Hz, then 1200 Hz.
inline QString twoToneClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("model_two_tones.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=10:d=4", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=4", "-f",
            "lavfi", "-i", "sine=f=1200:r=44100:d=4", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264",
            "-g", "5", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// 6 s of 64x48 video with chapters at 0, 2 and 4 s.
inline QString chapterClip()
{
    const QString meta = QDir(testsupport::fixtureDirectory()).filePath(QStringLiteral("model_chapters.ffmeta"));
    QFile file(meta);
    const QByteArray text = ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\n"
                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    return testsupport::ffmpegFixture(QStringLiteral("model_chapters.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=6", "-i", meta, "-map", "0:v", "-map_chapters", "1", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

// A 64x48 clip of the given number of frames at 10 fps (0.1 s each).
inline QString framesClip(int frames)
{
    return testsupport::ffmpegFixture(QStringLiteral("model_frames_%1.mkv").arg(frames),
        { "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=64x48:r=10"), "-frames:v", QString::number(frames), "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

// 2 s of 1920x1080 at 1 fps.
inline QString largeClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("model_large.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=1:d=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// 3 s of a 660 Hz tone only.
inline QString toneOnly()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("model_tone_only.m4a"), { "-f", "lavfi", "-i", "sine=f=660:r=44100:d=3", "-c:a", "aac" });
}

inline QString subtitleFile(const QTemporaryDir& dir)
{
    return testsupport::writeFile(
        dir, QStringLiteral("words.srt"), "1\n00:00:01,000 --> 00:00:02,500\nHello from the subtitle\n\n");
}

// The power of one frequency in the left channel of interleaved stereo at 44100 Hz
// (Goertzel), per sample.
inline double tonePower(const std::vector<float>& stereo, double frequency)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / 44100.0);
    double previous = 0, beforePrevious = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        const double current = stereo[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return power / double(stereo.size() / 2);
}

// Import as the list does: the whole source becomes a range of the resource, the resource
// joins the project, and the range becomes an entry.
inline std::shared_ptr<MediaData> importEntry(const std::shared_ptr<SectionDataResource>& resource)
{
    auto item = resource->createMediaSectionItem();
    if (!item)
        return nullptr;
    resource->appendMediaSectionItem(item);
    AppDelegate::shared()->addSectionDataResourceToArray(resource);
    return item->createMediaData();
}

// A clip imported as the list imports one; the disc's picture size follows it.
inline std::shared_ptr<MediaData> importClip(const QString& path)
{
    auto media = importEntry(SectionDataResource::resourceWithPath(path));
    if (media)
        AppDelegate::shared()->dvd()->changeVideoOutputSizeWithTQMovie(media->tqmovie());
    return media;
}

// A movie-less entry whose kept trims last the given seconds, a second apart.
inline std::shared_ptr<MediaData> entryKeeping(const std::vector<double>& kept)
{
    auto movie = TQMovie::movieWithEmptyFFMovie();
    TQMovie::TrimList trims;
    double start = 0;
    for (double seconds : kept) {
        auto trim = std::make_shared<MovieTrimItem>();
        trim->setStart(start);
        trim->setDuration(seconds);
        start += seconds + 1;
        trims.push_back(trim);
    }
    movie->setTrimArray(trims);
    auto media = std::make_shared<MediaData>();
    media->setTqmovie(movie);
    return media;
}

// A slideshow section of a fixed length.
class StandInSection : public KZSectionRenderItem {
public:
    explicit StandInSection(float seconds = 12)
        : m_seconds(seconds)
    {
    }
    float duration() const override { return m_seconds; }

private:
    float m_seconds;
};

// A delegate with fresh roots (a 16:9 disc by default), installed as the shared one.
inline std::shared_ptr<AppDelegate> installFreshDelegate()
{
    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);
    return delegate;
}

// Installs a fresh delegate for the test's life.
class ProjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_delegate = installFreshDelegate();
    }
    void TearDown() override { AppDelegate::setShared(nullptr); }

    // A copy of a fixture under the test's folder, so that the test may delete it.
    QString copyOf(const QString& fixture, const QString& name)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("sources")));
        const QString path = m_dir.filePath(QStringLiteral("sources/") + name);
        EXPECT_TRUE(QFile::copy(fixture, path)) << path.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<AppDelegate> m_delegate;
};

} // namespace modelfixtures

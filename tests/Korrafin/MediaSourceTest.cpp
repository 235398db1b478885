/*
 * Opens generated media files and checks what a source reports about the container and how it
 * splits into medias. A source can be made from a path alone; its chapters, duration and streams
 * are there only after open(). createMedias() works on a source the caller has not opened and puts
 * the video media before the audio one. Each media reads through its own demuxer, so the tests
 * compare packet positions as well as pointers. The others cover files that give one media or
 * none, copies, and start times.
 */
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Media/LMSubtitleSource.h"

#include <gtest/gtest.h>

using namespace mediafixtures;

TEST(MediaSource, DescribesTheContainerAndItsChapters)
{
    const QString path = videoAudioChapters();
    auto source = LMMediaSource::mediaWithPath(path);
    EXPECT_FALSE(source->isOpen());
    EXPECT_EQ(source->name(), QStringLiteral("va_chapters"));
    EXPECT_EQ(source->sourceKey(), QStringLiteral("path-source:") + path);
    EXPECT_TRUE(source->find_chapters().empty());
    EXPECT_EQ(source->find_best_video_stream(), AVERROR_DECODER_NOT_FOUND);
    EXPECT_EQ(source->duration(), 0);

    ASSERT_TRUE(source->open());
    // Opening an open source succeeds again, so callers need not ask isOpen() first.
    EXPECT_TRUE(source->open());
    EXPECT_EQ(source->formatName(), QStringLiteral("matroska,webm"));
    EXPECT_EQ(source->codecs().size(), 2);
    EXPECT_EQ(source->find_best_video_stream(), 0);
    EXPECT_NEAR(double(source->duration()), 4e6, 1e5);
    EXPECT_FALSE(source->isDRM());

    const pf::ValueArray chapters = source->find_chapters();
    ASSERT_EQ(chapters.size(), 2u);
    const auto& first = chapters[0].toDictionary();
    const auto& second = chapters[1].toDictionary();
    EXPECT_EQ(first.at("index").toInt64(), 0);
    EXPECT_EQ(first.at("start").toInt64(), 0);
    // Chapter times are in microseconds: the first chapter ends at 1.5 s, exactly where the second
    // starts.
    EXPECT_EQ(first.at("stop").toInt64(), 1500000);
    EXPECT_EQ(first.at("title").toString(), QStringLiteral("Intro"));
    EXPECT_EQ(second.at("index").toInt64(), 1);
    EXPECT_EQ(second.at("start").toInt64(), 1500000);
    EXPECT_EQ(second.at("stop").toInt64(), 4000000);
    // A chapter without a title has no "title" key, not an empty string, so look for the key
    // before reading it.
    EXPECT_EQ(second.count("title"), 0u);
    EXPECT_TRUE(second.count("id"));
}

TEST(MediaSource, VideoAndAudioBecomeTwoMediasOnTheirOwnDemuxers)
{
    auto source = LMMediaSource::mediaWithPath(videoAudioChapters());
    const auto medias = source->createMedias();
    ASSERT_EQ(medias.size(), 2u);
    const auto& video = medias[0];
    const auto& audio = medias[1];
    EXPECT_TRUE(video->hasVideo());
    EXPECT_FALSE(video->hasAudio());
    EXPECT_TRUE(audio->hasAudio());
    EXPECT_FALSE(audio->hasVideo());
    EXPECT_EQ(video->movie_position(), 0);
    EXPECT_EQ(audio->movie_position(), 0);
    // A demuxer has one read position. If both medias shared it, each would consume packets the
    // other needs.
    EXPECT_NE(video->source(), audio->source());
    EXPECT_NE(video->formatContext(), audio->formatContext());
    EXPECT_EQ(video->source()->fullpath(), audio->source()->fullpath());

    // The audio media's stream of the video is closed, and the other way round.
    EXPECT_FALSE(audio->streams()[0]->isOpen());
    EXPECT_FALSE(video->streams()[1]->isOpen());

    // Reading one does not move the other: the audio demuxer reads on exactly as a fresh one.
    auto fresh = LMMediaSource::mediaWithPath(videoAudioChapters());
    ASSERT_TRUE(fresh->open());
    // The audio demuxer reads one packet before the 20 video reads, the fresh one reads its first
    // after them. Both then stand at their second packet; a shared demuxer would be 20 packets
    // further on, and the byte positions below would differ.
    ASSERT_TRUE(audio->source()->av_read_frame_image());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(video->source()->av_read_frame_image());
    ASSERT_TRUE(fresh->av_read_frame_image());
    for (int i = 0; i < 3; ++i) {
        auto mine = audio->source()->av_read_frame_image();
        auto theirs = fresh->av_read_frame_image();
        ASSERT_TRUE(mine && theirs);
        EXPECT_EQ(mine->getPacket()->pos, theirs->getPacket()->pos);
        EXPECT_EQ(mine->getPacket()->stream_index, theirs->getPacket()->stream_index);
    }

    // Copies open their own demuxer.
    auto copy = video->copy();
    // A copy keeps the stream selection but starts closed.
    EXPECT_FALSE(copy->isOpen());
    EXPECT_EQ(copy->selectStreams(), video->selectStreams());
    EXPECT_NE(copy->source(), video->source());
}

TEST(MediaSource, SingleKindFilesGiveOneMedia)
{
    const auto audio = mediasOf(audioOnly());
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_TRUE(audio[0]->hasAudio());
    EXPECT_FALSE(audio[0]->hasVideo());

    // The cover picture of an MP3 is not a video.
    auto cover = LMMediaSource::mediaWithPath(mp3WithCover());
    const auto medias = cover->createMedias();
    ASSERT_EQ(medias.size(), 1u);
    EXPECT_TRUE(medias[0]->hasAudio());
    EXPECT_FALSE(medias[0]->hasVideo());
    ASSERT_EQ(medias[0]->streams().size(), 2u);
    // The cover is still listed as a video stream, only closed, so a stream's kind alone does not
    // tell whether the media has video.
    EXPECT_TRUE(medias[0]->streams()[1]->isVideo());
    EXPECT_FALSE(medias[0]->streams()[1]->isOpen());

    // A subtitle file holds neither video nor audio.
    EXPECT_TRUE(LMMediaSource::mediaWithPath(assSubtitles())->createMedias().empty());
}

TEST(MediaSource, SubtitleSourceKeepsItsKindWhenCopied)
{
    auto source = std::make_shared<LMSubtitleSource>(srtSubtitles());
    EXPECT_TRUE(source->isSubtitle());
    auto copy = source->copy();
    EXPECT_TRUE(copy->isSubtitle());
    EXPECT_EQ(copy->fullpath(), source->fullpath());
    // The kind comes from the class that was made, not from the file: the same path gives a plain
    // source here.
    EXPECT_FALSE(LMMediaSource::mediaWithPath(srtSubtitles())->isSubtitle());
}

TEST(MediaSource, LateAudioDoesNotMoveTheStartTime)
{
    auto source = LMMediaSource::mediaWithPath(lateAudio());
    ASSERT_TRUE(source->open());
    // Only a video stream's positive start counts; this video starts at 0.
    EXPECT_EQ(source->start_time(), 0);
    AVFormatContext* context = source->formatContext();
    ASSERT_EQ(context->nb_streams, 2u);
    // The delay can still be read from the audio stream itself, in microseconds: 1 s, give or take
    // 50 ms.
    EXPECT_NEAR(double(LMMediaSource::get_video_or_audio_stream_start_time(context, context->streams[1])), 1e6,
                5e4);
}

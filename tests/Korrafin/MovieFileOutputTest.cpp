#include "DVDStreamSupport.h"
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Output/LMFFImageColorspaceConverter.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace dvdstreams;

namespace {

struct DVDCase {
    const char* name;
    bool pal;
    bool wide;
    int height;
    AVRational rate;
    int gop;
    AVRational sar;
};

class DVDProgramStream : public ::testing::TestWithParam<DVDCase> {};

// 160x120 at 25 fps with the default codecs: a small picture for the tests of the video input.
LMFFMovieFileOutputFormat smallVideoFormat()
{
    LMFFMovieFileOutputFormat format = lm_get_default_movie_file_ouput_format();
    format.width = 160;
    format.height = 120;
    format.framerate = 25;
    format.frameTime = 1;
    return format;
}

// What the written stream holds, read back through the engine's own source.
struct StreamFacts {
    QString videoCodec, audioCodec;
    int width = 0, height = 0;
    AVRational rate{0, 1}, sar{0, 1};
    int sampleRate = 0, channels = 0;
    int64_t audioBitrate = 0;
    std::vector<int> keyframeDistances;
};

StreamFacts readFacts(const QString& path)
{
    StreamFacts facts;
    auto source = LMMediaSource::mediaWithPath(path);
    if (!source->open())
        return facts;
    AVFormatContext* context = source->formatContext();
    int videoIndex = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const AVCodecParameters* p = s->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = int(i);
            facts.videoCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.width = p->width;
            facts.height = p->height;
            facts.rate = s->r_frame_rate;
            facts.sar = p->sample_aspect_ratio;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.audioCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.sampleRate = p->sample_rate;
            facts.channels = p->ch_layout.nb_channels;
            facts.audioBitrate = p->bit_rate;
        }
    }
    int sinceKey = -1;
    while (auto image = source->av_read_frame_image()) {
        const AVPacket* packet = image->getPacket();
        if (packet->stream_index != videoIndex)
            continue;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            if (sinceKey > 0)
                facts.keyframeDistances.push_back(sinceKey);
            sinceKey = 0;
        }
        if (sinceKey >= 0)
            ++sinceKey;
    }
    return facts;
}

} // namespace

// The title streams production writes, checked by what dvdauthor and a reader make of them.
TEST_P(DVDProgramStream, IsWhatDvdauthorWants)
{
    const DVDCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("title0.dvd"));
    const LMFFMovieFileOutputFormat format = titleFormat(c.pal, c.wide);

    // The settings the writer applies for the "dvd" container.
    {
        LMFFMovieFileOutput writer;
        writer.setPath(path);
        writer.setMovieFormat(format);
        writer.openVideo();
        writer.openAudio();
        ASSERT_TRUE(writer.isVideoOpen());
        ASSERT_TRUE(writer.isAudioOpen());
        const AVCodecContext* v = writer.videoCodecContext();
        EXPECT_EQ(QString::fromLatin1(writer.formatContext()->oformat->name), QStringLiteral("dvd"));
        EXPECT_EQ(v->gop_size, c.gop);
        EXPECT_EQ(v->pix_fmt, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(v->rc_min_rate, 8000000);
        EXPECT_EQ(v->rc_max_rate, 8000000);
        EXPECT_EQ(v->rc_buffer_size, 1835008);
        EXPECT_EQ(v->mb_decision, FF_MB_DECISION_RD);
        EXPECT_EQ(writer.formatContext()->packet_size, 2048u);
        uint8_t* muxrate = nullptr;
        ASSERT_GE(av_opt_get(writer.formatContext(), "muxrate", AV_OPT_SEARCH_CHILDREN, &muxrate), 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(muxrate), "10080000");
        av_free(muxrate);
        EXPECT_EQ(writer.audioCodecContext()->time_base.den, 48000);
        const LMFFVideoFormat out = writer.outputVideoFormat();
        EXPECT_EQ(out.width, 720);
        EXPECT_EQ(out.height, c.height);
        writer.stopOutput();
        EXPECT_FALSE(writer.isMovieOpen());
        EXPECT_FALSE(writer.isVideoOpen());
        EXPECT_FALSE(writer.isAudioOpen());
    }

    ASSERT_TRUE(writeDVDStream(path, format, 3.0));
    EXPECT_EQ(firstPackMuxRate(path), 25200);

    const StreamFacts facts = readFacts(path);
    EXPECT_EQ(facts.videoCodec, QStringLiteral("mpeg2video"));
    EXPECT_EQ(facts.width, 720);
    EXPECT_EQ(facts.height, c.height);
    EXPECT_EQ(av_cmp_q(facts.rate, c.rate), 0) << facts.rate.num << "/" << facts.rate.den;
    EXPECT_EQ(av_cmp_q(facts.sar, c.sar), 0) << facts.sar.num << ":" << facts.sar.den;
    EXPECT_EQ(facts.audioCodec, QStringLiteral("ac3"));
    EXPECT_EQ(facts.sampleRate, 48000);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_EQ(facts.audioBitrate, 448000);
    ASSERT_FALSE(facts.keyframeDistances.empty());
    for (int d : facts.keyframeDistances)
        EXPECT_EQ(d, c.gop);

    // dvdauthor takes it without a word of warning (chapter 0 listed, so the title's first
    // cell is a chapter).
    const QString xml = QStringLiteral("<dvdauthor dest=\"out\">\n<vmgm/>\n<titleset><titles>\n"
                                       "<video format=\"%1\" aspect=\"%2\"%3/>\n"
                                       "<pgc><vob file=\"title0.dvd\" chapters=\"0\"/></pgc>\n"
                                       "</titles></titleset>\n</dvdauthor>\n")
                            .arg(c.pal ? "pal" : "ntsc", c.wide ? "16:9" : "4:3",
                                 c.wide ? " widescreen=\"nopanscan\"" : "");
    const AuthorResult authored = runDvdauthor(dir.path(), xml, c.pal);
    EXPECT_EQ(authored.exitCode, 0) << authored.output.toStdString();
    EXPECT_TRUE(problemLines(authored.output).isEmpty()) << authored.output.toStdString();
    EXPECT_TRUE(authored.output.contains(QLatin1String("ac3/2ch,  48khz"))) << authored.output.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/VIDEO_TS/VTS_01_1.VOB"))));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DVDProgramStream,
    ::testing::Values(DVDCase{"PAL43", true, false, 576, {25, 1}, 15, {16, 15}},
                      DVDCase{"NTSC169", false, true, 480, {30000, 1001}, 18, {32, 27}},
                      DVDCase{"NTSC43", false, false, 480, {30000, 1001}, 18, {8, 9}}),
    [](const ::testing::TestParamInfo<DVDCase>& info) { return std::string(info.param.name); });

// AC-3 takes 1536 samples a frame: what does not fill a frame waits for the next call.
TEST(MovieFileOutput, AudioGoesOutInWholeEncoderFramesKeepingTheRest)
{
    QTemporaryDir dir;
    LMFFMovieFileOutput writer;
    writer.setPath(dir.filePath(QStringLiteral("audio.dvd")));
    LMFFMovieFileOutputFormat format = titleFormat(false, false);
    writer.setMovieFormat(format);
    writer.setAudioInputFormat({AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 48000});
    writer.openAudio();
    ASSERT_TRUE(writer.isAudioOpen());
    ASSERT_EQ(writer.audioCodecContext()->frame_size, 1536);
    ASSERT_TRUE(writer.startOutput());
    std::vector<float> samples(2 * 2000, 0.1f);
    writer.writeSample(samples.data(), 2000);
    EXPECT_EQ(writer.audio_pts(), 1536);
    EXPECT_EQ(writer.resample()->outputSamples(), 464);
    writer.writeSample(samples.data(), 1072);
    EXPECT_EQ(writer.audio_pts(), 3072);
    EXPECT_EQ(writer.resample()->outputSamples(), 0);
    // Whole bytes of frames only: 7 bytes are less than one frame of 8.
    writer.writeAudioData(QByteArray(8 * 1536 + 7, '\0'));
    EXPECT_EQ(writer.audio_pts(), 4608);
    EXPECT_EQ(writer.audio_output_time(), 96000);
    EXPECT_TRUE(writer.stopOutput());
}

// Frame timing, the nil and foreign images, and the container choices.
TEST(MovieFileOutput, FrameTimingAndContainerChoices)
{
    QTemporaryDir dir;
    {
        LMFFMovieFileOutput writer;
        writer.setPath(dir.filePath(QStringLiteral("pal.dvd")));
        writer.setMovieFormat(titleFormat(true, false));
        writer.openVideo();
        ASSERT_TRUE(writer.startOutput());
        for (int i = 0; i < 49; ++i)
            writer.writeImage(std::shared_ptr<pf::Object>()); // a black frame each
        EXPECT_EQ(writer.video_pts(), 49);
        // An engine object with no picture in it writes nothing.
        writer.writeImage(std::static_pointer_cast<pf::Object>(std::make_shared<LMDataImage>()));
        EXPECT_EQ(writer.video_pts(), 49);
        // A raw picture already in the encoder's format goes straight in, for its duration.
        auto raw = std::make_shared<LMDataImage>();
        raw->setWidth(720);
        raw->setHeight(576);
        raw->setFormat(AV_PIX_FMT_YUV420P);
        raw->setBytes_per_row(720);
        raw->setDuration(1);
        raw->setData(QByteArray(720 * 576 * 3 / 2, char(16)));
        writer.writeLMDataImage(raw);
        EXPECT_EQ(writer.video_pts(), 50);
        EXPECT_EQ(writer.video_output_time(), 2000000);
        // Too few bytes for the picture: nothing is read or written.
        raw->setData(QByteArray(100, char(16)));
        writer.writeLMDataImage(raw);
        EXPECT_EQ(writer.video_pts(), 50);
        // Rows shorter than a packed picture's: refused, as the scaler would read past the end.
        auto shortRows = std::make_shared<LMDataImage>();
        shortRows->setWidth(160);
        shortRows->setHeight(120);
        shortRows->setFormat(AV_PIX_FMT_RGBA);
        shortRows->setBytes_per_row(160 * 4 - 4);
        shortRows->setDuration(1);
        shortRows->setData(QByteArray(shortRows->bytes_per_row() * 120, char(16)));
        writer.writeLMDataImage(shortRows);
        EXPECT_EQ(writer.video_pts(), 50);
        QImage context = writer.createCGContext();
        ASSERT_EQ(context.size(), QSize(720, 576));
        context.fill(Qt::red);
        writer.writeCGContext(context, 2); // two frames long
        EXPECT_EQ(writer.video_pts(), 52);
        // A picture of no length still takes a tick: two pictures at one time would fail the file.
        writer.writeCGContext(context, 0);
        EXPECT_EQ(writer.video_pts(), 53);
        // A bitmap goes in through its raw pixels.
        QImage drawn(200, 100, QImage::Format_RGBA8888);
        drawn.fill(Qt::green);
        writer.writeImage(std::static_pointer_cast<pf::Object>(LMBitmapImage::imageWithCGContext(drawn)));
        EXPECT_EQ(writer.video_pts(), 54);
        EXPECT_TRUE(writer.stopOutput());
        EXPECT_EQ(mediafixtures::ffprobeFrameCount(dir.filePath(QStringLiteral("pal.dvd"))), 53);
    }
    {
        // "m4r" is written as ".m4a" would be.
        LMFFMovieFileOutput writer;
        writer.setPath(dir.filePath(QStringLiteral("tone.m4r")));
        writer.openAudio();
        ASSERT_TRUE(writer.isMovieOpen());
        EXPECT_STREQ(writer.formatContext()->oformat->name, av_guess_format(nullptr, "x.m4a", nullptr)->name);
        writer.stopOutput();
    }
    {
        // No codec given and a Matroska file: H.264.
        LMFFMovieFileOutput writer;
        writer.setPath(dir.filePath(QStringLiteral("clip.mkv")));
        writer.setMovieFormat(smallVideoFormat());
        writer.openVideo();
        ASSERT_TRUE(writer.isVideoOpen());
        EXPECT_EQ(writer.videoCodecContext()->codec_id, AV_CODEC_ID_H264);
        writer.stopOutput();
    }
    {
        // An extension no muxer knows: no container, nothing starts.
        LMFFMovieFileOutput writer;
        writer.setPath(dir.filePath(QStringLiteral("clip.nosuchformat")));
        writer.openVideo();
        EXPECT_FALSE(writer.isMovieOpen());
        EXPECT_FALSE(writer.startOutput());
        EXPECT_TRUE(writer.stopOutput());
    }
}

// An edited frame of the filter layer goes in as it is rendered; a null one is a black frame.
TEST(MovieFileOutput, FilterLayerImagesAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.mkv"));
    LMFFMovieFileOutput writer;
    writer.setPath(path);
    writer.setMovieFormat(smallVideoFormat());
    writer.openVideo();
    ASSERT_TRUE(writer.startOutput());
    QImage blue(160, 120, QImage::Format_RGBA8888);
    blue.fill(Qt::blue);
    writer.writeImage(pf::image::Image::fromQImage(blue));
    writer.writeImage(pf::image::Image());
    EXPECT_EQ(writer.video_pts(), 2);
    EXPECT_TRUE(writer.stopOutput());
    EXPECT_EQ(mediafixtures::ffprobeFrameCount(path), 2);
}

namespace {

std::shared_ptr<LMDataImage> filledDataImage(int width, int height, AVPixelFormat format, const uchar (&pixel)[4])
{
    auto image = std::make_shared<LMDataImage>();
    image->setWidth(width);
    image->setHeight(height);
    image->setFormat(format);
    image->setBytes_per_row(width * 4);
    QByteArray bytes(width * height * 4, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(pixel[i % 4]);
    image->setData(bytes);
    return image;
}

// The file's frames as pictures, decoded by the ffmpeg program.
std::vector<QImage> decodedFrames(const QString& path, const QString& folder)
{
    std::vector<QImage> frames;
    QString err;
    if (testsupport::runTool(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                              QDir(folder).filePath(QStringLiteral("frame%02d.png"))},
                             nullptr, &err)
        != 0) {
        ADD_FAILURE() << err.toStdString();
        return frames;
    }
    for (int i = 1;; ++i) {
        QImage frame(QDir(folder).filePath(QStringLiteral("frame%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        if (frame.isNull())
            break;
        frames.push_back(frame);
    }
    return frames;
}

void expectNear(const QColor& seen, const QColor& wanted)
{
    EXPECT_NEAR(seen.red(), wanted.red(), 12) << seen.name().toStdString();
    EXPECT_NEAR(seen.green(), wanted.green(), 12) << seen.name().toStdString();
    EXPECT_NEAR(seen.blue(), wanted.blue(), 12) << seen.name().toStdString();
}

} // namespace

// A picture handed over as an engine object is drawn over the output and encoded.
TEST(MovieFileOutput, DataImagePicturesAreDrawnAndEncoded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pictures.mpg"));
    LMFFMovieFileOutput writer;
    writer.setPath(path);
    writer.setMovieFormat(smallVideoFormat());
    writer.openVideo();
    ASSERT_TRUE(writer.startOutput());
    const uchar red[4] = {220, 30, 30, 255};     // R, G, B, A
    const uchar blue[4] = {200, 40, 40, 255};    // B, G, R, A: blue
    writer.writeImage(std::static_pointer_cast<pf::Object>(filledDataImage(80, 60, AV_PIX_FMT_RGBA, red)));
    writer.writeImage(std::static_pointer_cast<pf::Object>(filledDataImage(40, 30, AV_PIX_FMT_BGRA, blue)));
    EXPECT_EQ(writer.video_pts(), 2);
    // A data image the drawing cannot read (planar YUV) is left out.
    auto yuv = std::make_shared<LMDataImage>();
    yuv->setWidth(16);
    yuv->setHeight(16);
    yuv->setFormat(AV_PIX_FMT_YUV420P);
    yuv->setBytes_per_row(16);
    yuv->setData(QByteArray(16 * 16 * 3 / 2, char(128)));
    writer.writeImage(std::static_pointer_cast<pf::Object>(yuv));
    EXPECT_EQ(writer.video_pts(), 2);
    ASSERT_TRUE(writer.stopOutput());

    const std::vector<QImage> frames = decodedFrames(path, dir.path());
    ASSERT_EQ(frames.size(), 2u);
    for (const QImage& frame : frames)
        EXPECT_EQ(frame.size(), QSize(160, 120));
    // Scaled over the whole output: the corners hold the picture as well as the middle.
    for (const QPoint at : {QPoint(80, 60), QPoint(8, 8), QPoint(150, 110)}) {
        expectNear(frames[0].pixelColor(at), QColor(220, 30, 30));
        expectNear(frames[1].pixelColor(at), QColor(40, 40, 200));
    }
}

// A full disk must not pass for a written file.
TEST(MovieFileOutput, FullDiskIsReportedAndStopsTheWrites)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("title0.dvd"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
    EXPECT_FALSE(writeDVDStream(path, titleFormat(true, false), 1.0));

    LMFFMovieFileOutput writer;
    writer.setPath(path);
    writer.setMovieFormat(titleFormat(true, false));
    writer.openVideo();
    writer.openAudio();
    ASSERT_TRUE(writer.startOutput());
    // Both streams get data, or the interleaver holds everything back for the trailer.
    std::vector<float> silence(2 * 1764, 0.0f);
    int frames = 0;
    while (!writer.hasWriteError() && frames < 500) {
        writer.writeImage(std::shared_ptr<pf::Object>());
        writer.writeSample(silence.data(), 1764);
        ++frames;
    }
    ASSERT_TRUE(writer.hasWriteError()) << "no failure after " << frames << " frames";
    EXPECT_FALSE(writer.writeErrorReason().isEmpty());
    const int64_t pts = writer.video_pts();
    writer.writeImage(std::shared_ptr<pf::Object>());
    EXPECT_EQ(writer.video_pts(), pts); // writes do nothing after the failure
    EXPECT_FALSE(writer.stopOutput());
    EXPECT_FALSE(writer.isMovieOpen());
    EXPECT_TRUE(writer.hasWriteError());
}

namespace {

// Reaches the encoding step itself, to hand an encoder a frame it refuses.
class RawFrameWriter : public LMFFMovieFileOutput {
public:
    using LMFFMovieFileOutput::writeFrame;
};

} // namespace

// An encoder's refusal is a failed file like a failed write, not a frame quietly left out.
TEST(MovieFileOutput, EncoderFailureIsReportedAndStopsTheWrites)
{
    QTemporaryDir dir;
    RawFrameWriter writer;
    writer.setPath(dir.filePath(QStringLiteral("title0.dvd")));
    writer.setMovieFormat(titleFormat(true, false));
    writer.openVideo();
    writer.openAudio();
    ASSERT_TRUE(writer.startOutput());
    writer.writeImage(std::shared_ptr<pf::Object>());
    std::vector<float> silence(2 * 1536, 0.0f);
    writer.writeSample(silence.data(), 1536);
    ASSERT_FALSE(writer.hasWriteError());

    // AC-3 takes exactly 1536 samples a frame: more is refused by the encoder.
    const AVCodecContext* codec = writer.audioCodecContext();
    lmff::FramePtr frame = lmff::makeFrame();
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    ASSERT_EQ(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), 0);
    frame->nb_samples = codec->frame_size + 100;
    frame->pts = writer.audio_pts();
    ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels,
                           AVSampleFormat(frame->format));
    EXPECT_FALSE(writer.writeFrame(frame.get(), writer.audioStream()));

    ASSERT_TRUE(writer.hasWriteError());
    EXPECT_TRUE(writer.writeErrorReason().startsWith(QStringLiteral("encode")))
        << writer.writeErrorReason().toStdString();
    const int64_t pts = writer.video_pts();
    writer.writeImage(std::shared_ptr<pf::Object>());
    EXPECT_EQ(writer.video_pts(), pts); // writes do nothing after the failure
    EXPECT_FALSE(writer.stopOutput());
}

// Copied packets: times move forward only, the first video packet is at 0.
TEST(MovieFileOutput, StreamCopyKeepsTimesMonotonic)
{
    const QString input = mediafixtures::videoAudioChapters();
    const auto medias = mediafixtures::mediasOf(input);
    ASSERT_EQ(medias.size(), 2u);
    auto video = medias[0]->hasVideo() ? medias[0] : medias[1];
    auto audio = medias[0]->hasVideo() ? medias[1] : medias[0];
    video->setCopy_video_stream(true);
    audio->setCopy_audio_stream(true);
    video->seek(0);
    audio->seek(0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.mkv"));
    LMFFMovieFileOutput writer;
    writer.setPath(path);
    writer.copyVideoMedia(video);
    writer.copyAudioMedia(audio);
    ASSERT_TRUE(writer.isVideoOpen());
    ASSERT_TRUE(writer.isAudioOpen());
    ASSERT_TRUE(writer.startOutput());
    int videoPackets = 0;
    int audioPackets = 0;
    std::shared_ptr<LMFFImage> lastAudio;
    for (;;) {
        auto v = video->readNextVideoPacket();
        auto a = audio->readNextAudioPacket();
        if (!v && !a)
            break;
        if (v) {
            writer.writeImage(std::static_pointer_cast<pf::Object>(v));
            ++videoPackets;
        }
        if (a) {
            writer.writeAudioPacket(a);
            lastAudio = a;
            ++audioPackets;
        }
    }
    ASSERT_GT(videoPackets, 90);
    ASSERT_GT(audioPackets, 100);
    ASSERT_TRUE(lastAudio);
    // The last audio packet again: same time, so one tick later; then an earlier one: dropped.
    const int64_t before = writer.audio_pts();
    writer.writeAudioPacket(lastAudio);
    EXPECT_EQ(writer.audio_pts(), before + 1);
    auto early = LMFFImage::imageWithPacket(lastAudio->getPacket());
    early->setTime_base(lastAudio->time_base());
    early->getPacket()->dts -= 5000;
    early->getPacket()->pts -= 5000;
    writer.writeAudioPacket(early);
    EXPECT_EQ(writer.audio_pts(), before + 1);
    EXPECT_TRUE(writer.stopOutput());

    auto source = LMMediaSource::mediaWithPath(path);
    ASSERT_TRUE(source->open());
    std::map<int, int64_t> lastDts;
    std::map<int, int> counts;
    bool firstVideo = true;
    while (auto image = source->av_read_frame_image()) {
        const AVPacket* p = image->getPacket();
        const AVStream* s = source->formatContext()->streams[p->stream_index];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && firstVideo) {
            EXPECT_EQ(p->pts, 0);
            EXPECT_EQ(p->dts, 0);
            firstVideo = false;
        }
        if (lastDts.count(p->stream_index)) {
            EXPECT_GT(p->dts, lastDts[p->stream_index]) << "stream " << p->stream_index;
        }
        lastDts[p->stream_index] = p->dts;
        ++counts[s->codecpar->codec_type];
    }
    EXPECT_EQ(counts[AVMEDIA_TYPE_VIDEO], videoPackets);
    EXPECT_EQ(counts[AVMEDIA_TYPE_AUDIO], audioPackets + 1);
}

// The converter keeps the size of its first conversion.
TEST(ImageColorspaceConverter, KeepsTheFirstOutputSize)
{
    LMFFImageColorspaceConverter converter;
    EXPECT_TRUE(converter.isOutputEmpty());
    EXPECT_TRUE(converter.outputImage().isNull());
    converter.setOutputFormat({AV_PIX_FMT_RGBA, 64, 48});
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    converter.convertImage(picture);
    ASSERT_FALSE(converter.isOutputEmpty());
    const QImage out = converter.outputImage();
    ASSERT_EQ(out.size(), QSize(64, 48));
    EXPECT_EQ(out.pixelColor(10, 10), QColor(0, 0, 255));
    // A later format does not resize the output: a frame of a new colour still lands in 64x48.
    converter.setOutputFormat({AV_PIX_FMT_RGBA, 128, 96});
    lmff::FramePtr red = lmff::makeFrame();
    red->width = 32;
    red->height = 32;
    red->format = AV_PIX_FMT_RGBA;
    ASSERT_EQ(av_frame_get_buffer(red.get(), 0), 0);
    for (int y = 0; y < 32; ++y) {
        uint8_t* row = red->data[0] + y * red->linesize[0];
        for (int x = 0; x < 32; ++x) {
            row[4 * x] = 255;
            row[4 * x + 1] = 0;
            row[4 * x + 2] = 0;
            row[4 * x + 3] = 255;
        }
    }
    converter.convertFrame(red.get());
    EXPECT_EQ(converter.outputFrame()->width, 64);
    EXPECT_EQ(converter.outputFrame()->height, 48);
    ASSERT_EQ(converter.outputImage().size(), QSize(64, 48));
    for (const QPoint at : {QPoint(10, 10), QPoint(0, 0), QPoint(63, 47)})
        EXPECT_EQ(converter.outputImage().pixelColor(at), QColor(255, 0, 0));
    // A surface of another size is not converted.
    QImage wrong(10, 10, QImage::Format_RGBX8888);
    wrong.fill(Qt::white);
    converter.convertContext(wrong);
    EXPECT_EQ(converter.outputImage().pixelColor(10, 10), QColor(255, 0, 0));
}

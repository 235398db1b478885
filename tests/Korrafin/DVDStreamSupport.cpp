/*
 * Makes discs and streams for the DVD tests by encoding a synthetic picture and tone, then driving
 * dvdauthor and spumux as child processes. Both tool runs report through one result type, whose
 * exit code stays -1 until a process has ended normally, so a tool that never ran reads as a
 * failure. Finished discs are kept between test runs: a folder is filled under a temporary name,
 * marked done, and only then renamed to the name that tests look up.
 */
#include "DVDStreamSupport.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dvdstreams {

// Frame rate is a fraction, framerate over frameTime: 30000/1001 gives about 29.97 for NTSC, 25/1
// for PAL. A wide title keeps the 720 stored columns and changes only the aspect.
LMFFMovieFileOutputFormat titleFormat(bool pal, bool wide)
{
    LMFFMovieFileOutputFormat f = lm_get_default_movie_file_ouput_format();
    f.width = 720;
    f.height = pal ? 576 : 480;
    f.video_codec = lm_get_codec_id_by_name(QStringLiteral("mpeg2"));
    f.video_bitrate = 8000000;
    f.framerate = pal ? 25 : 30000;
    f.frameTime = pal ? 1 : 1001;
    f.aspect = wide ? 16.0f / 9.0f : 4.0f / 3.0f;
    f.sample_rate = 48000;
    f.audio_codec = lm_get_codec_id_by_name(QStringLiteral("ac3"));
    f.audio_bitrate = 448000;
    return f;
}

bool writeDVDStream(const QString& path, const LMFFMovieFileOutputFormat& format, double seconds)
{
    LMFFMovieFileOutput writer;
    writer.setPath(path);
    writer.setMovieFormat(format);
    writer.openVideo();
    writer.openAudio();
    // A partly opened writer is still stopped before giving up.
    if (!writer.isVideoOpen() || !writer.isAudioOpen() || !writer.startOutput()) {
        writer.stopOutput();
        return false;
    }
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    lmff::FramePtr frame = lmff::makeFrame();
    frame->width = kWidth;
    frame->height = kHeight;
    frame->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(frame.get(), 0);
    // Five seconds of NTSC are 149.85 frames, rounded to 150.
    const double fps = double(format.framerate) / format.frameTime;
    const int frames = int(std::lround(seconds * fps));
    const int rate = 44100;
    std::vector<float> audio;
    int64_t samplesWritten = 0;
    for (int i = 0; i < frames; ++i) {
        // The writer may still hold a reference to the previous picture; this gives the frame its
        // own buffer before it is painted over. The line sizes are read afterwards because a new
        // buffer may bring new ones.
        av_frame_make_writable(frame.get());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uint8_t((x + y + i * 4) & 0xff);
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < kHeight / 2; ++y)
                for (int x = 0; x < kWidth / 2; ++x)
                    frame->data[p][y * frame->linesize[p] + x] = uint8_t(128 + ((x * p + i) & 0x3f));
        writer.writeVideoFrame(frame.get());
        // The sample count comes from the running total, not from a fixed number per frame, so
        // rounding never adds up to drift. At 29.97 fps the first frame gets 1471 samples and the
        // second 1472 (2943 in total).
        const int64_t target = std::llround(double(i + 1) / fps * rate);
        const int n = int(target - samplesWritten);
        audio.resize(size_t(n) * 2);
        for (int s = 0; s < n; ++s) {
            // The phase follows the absolute sample number, which keeps the tone continuous from
            // one frame's block to the next.
            const float v = 0.3f * float(std::sin(2 * M_PI * 440.0 * double(samplesWritten + s) / rate));
            audio[size_t(s) * 2] = v;
            audio[size_t(s) * 2 + 1] = v;
        }
        writer.writeSample(audio.data(), n);
        samplesWritten = target;
    }
    return writer.stopOutput();
}

int firstPackMuxRate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(4096);
    // The length is given because the pattern starts with zero bytes, which would end a plain C
    // string at once.
    const int at = head.indexOf(QByteArray("\x00\x00\x01\xba", 4));
    if (at < 0 || head.size() < at + 13)
        return -1;
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData() + at);
    // MPEG-2 pack header: '01' marker, then the 22-bit program_mux_rate in bytes 10-12.
    if ((b[4] & 0xc0) != 0x40)
        return -1;
    // The rate takes 8 + 8 + 6 bits; the shift drops the two marker bits at the end. Bytes 1, 137,
    // 195 give 16384 + 8768 + 48 = 25200.
    return (int(b[10]) << 14) | (int(b[11]) << 6) | (int(b[12]) >> 2);
}

AuthorResult runDvdauthor(const QString& folder, const QString& xml, bool pal)
{
    AuthorResult result;
    const QString xmlPath = folder + QStringLiteral("/author.xml");
    QFile out(xmlPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml.toUtf8()) < 0)
        return result;
    out.close();
    QProcess process;
    // Starts empty, so dvdauthor does not inherit the caller's variables; runSpumux passes them
    // on.
    QProcessEnvironment env;
    env.insert(QStringLiteral("VIDEO_FORMAT"), pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), xmlPath});
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAll());
    // After a crash the exit code means nothing, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

AuthorResult runSpumux(const QString& folder, const QString& xml, int stream, const QString& input,
                       const QString& output)
{
    AuthorResult result;
    // The stream number in the name keeps runs for different streams in one folder from
    // overwriting each other's description.
    const QString xmlPath = folder + QStringLiteral("/spumux-%1.xml").arg(stream);
    QFile out(xmlPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml.toUtf8()) < 0)
        return result;
    out.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(input);
    // Standard output carries the muxed stream itself, so messages can be collected from standard
    // error alone.
    process.setStandardOutputFile(output);
    process.start(QStringLiteral("spumux"), {QStringLiteral("-s"), QString::number(stream), xmlPath});
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAllStandardError());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QStringList problemLines(const QString& output)
{
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("WARN:")) || t.startsWith(QLatin1String("ERR:")))
            lines << t;
    }
    return lines;
}

bool authorCleanly(const QString& folder, const QString& xml)
{
    const AuthorResult authored = runDvdauthor(folder, xml, false);
    // A zero exit code is not enough: a single warning also fails the disc.
    if (authored.exitCode != 0 || !problemLines(authored.output).isEmpty()) {
        ADD_FAILURE() << "dvdauthor: " << authored.output.toStdString();
        return false;
    }
    return true;
}

QString fixtureFolder(const QString& name, const std::function<bool(const QDir& work)>& make)
{
    const QString root = testsupport::fixtureDirectory() + QLatin1Char('/') + name;
    if (QFileInfo::exists(root + QStringLiteral("/done")))
        return root;
    // The work folder sits beside its final place, so the rename stays within one file system.
    QTemporaryDir work(testsupport::fixtureDirectory() + QStringLiteral("/.") + name + QStringLiteral("-XXXXXX"));
    if (!work.isValid()) {
        ADD_FAILURE() << "no work folder for " << name.toStdString();
        return {};
    }
    if (!make(QDir(work.path())))
        return {};
    // The marker goes in last and moves with the folder, so a half-made fixture is never taken for
    // a finished one.
    QFile done(work.filePath(QStringLiteral("done")));
    done.open(QIODevice::WriteOnly);
    done.close();
    // Test processes run side by side: the first to finish places its folder.
    if (QDir().rename(work.path(), root))
        work.setAutoRemove(false);
    // A process that loses the race cannot rename onto the filled folder; its own copy is removed
    // on return and it uses the winner's.
    return root;
}

} // namespace dvdstreams

/*
 * Joins movie pieces, each with a position and a rate, into one file. run() checks and opens the
 * pieces, then canStreamCopy() picks the route: streamCopy() moves the coded packets and shifts
 * only their timestamps, while encode() decodes the pieces and writes a new movie along a timeline
 * of spans. Both routes write to a hidden partial file that run() renames into place or removes.
 * The stop callback is polled throughout, and a failure leaves its reason in m_error through
 * fail().
 */
#include "MovieJoin.h"

#include "Korrafin/Audio/LMAudioTempo.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Extras/LMFFMovieStreamOutput.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The engine's tempo filter takes speeds in this range.
constexpr double kSlowest = 0.01;
constexpr double kFastest = 100;
// Pieces laid end to end by their container durations may touch by this much and still be copied.
constexpr double kTouching = 0.1;
constexpr int kSampleRate = 44100;
// Frames per block of sound, about 23 ms at 44100 Hz; a frame is one sample for each of two
// channels.
constexpr int kBlockFrames = 1024;
constexpr int64_t kVideoBitrate = 8000000;

// Rounds to the nearest microsecond, so a product just under a whole number does not lose one.
fftime microseconds(double seconds)
{
    return fftime(std::llround(seconds * 1e6));
}

// The size test comes first so that two absent blocks, whose pointers may be null, count as equal
// without being read.
bool sameBytes(const uint8_t* a, int aSize, const uint8_t* b, int bSize)
{
    return aSize == bSize && (aSize == 0 || std::equal(a, a + aSize, b));
}

// Packets of the one can follow packets of the other in the same output stream.
bool codedAlike(const AVCodecParameters* a, const AVCodecParameters* b)
{
    // The extradata holds the decoder's setup, such as the H.264 parameter sets. A copied output
    // stream is set up from one piece, so packets that need another setup could not be decoded
    // from it.
    if (a->codec_id != b->codec_id || a->format != b->format
        || !sameBytes(a->extradata, a->extradata_size, b->extradata, b->extradata_size))
        return false;
    if (a->codec_type == AVMEDIA_TYPE_VIDEO)
        return a->width == b->width && a->height == b->height;
    return a->sample_rate == b->sample_rate && a->ch_layout.nb_channels == b->ch_layout.nb_channels;
}

// A new engine movie over the file's default streams, read as an export reads.
std::shared_ptr<LMFFMovie> exportMovie(const QString& path, bool video)
{
    const auto source = LMMediaSource::mediaWithPath(path);
    if (!source || !source->open())
        return nullptr;
    const auto medias = source->createMediasWithStreams(std::nullopt);
    if (medias.empty())
        return nullptr;
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(medias);
    movie->configOutputFormat(lm_get_default_audio_format());
    // A movie meant for sound only has its video switched off, which spares the picture work.
    movie->setDisableVideo(!video);
    movie->setExportMovie(true);
    return movie;
}

} // namespace

// A piece with its opened file. The stream pointers belong to the format context of source, so
// they are valid only while source is held.
struct MovieJoin::Opened {
    Piece piece;
    std::shared_ptr<LMMediaSource> source;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    // Seconds: the file's first timestamp and its length.
    double start = 0;
    double duration = 0;
    // On the output timeline: a 10 second file at rate 2 placed at 5 ends at 10.
    double end() const { return piece.position + duration / piece.rate; }
};

namespace {

// The pieces in the order of their positions (those at one position in list order).
template <class Opened> std::vector<const Opened*> byPosition(const std::vector<Opened>& pieces)
{
    // The pointers refer to elements of the given vector, which must not change while they are in
    // use.
    std::vector<const Opened*> order;
    for (const Opened& piece : pieces)
        order.push_back(&piece);
    std::stable_sort(order.begin(), order.end(),
        [](const Opened* a, const Opened* b) { return a->piece.position < b->piece.position; });
    return order;
}

} // namespace

MovieJoin::MovieJoin(std::vector<Piece> pieces, QString output)
    : m_pieces(std::move(pieces)), m_output(std::move(output))
{
}

// Returns false so that a caller can record the reason and leave in one statement, or chain it
// after a || as the two writers do.
bool MovieJoin::fail(const QString& reason)
{
    m_error = reason;
    return false;
}

bool MovieJoin::run(const std::function<bool()>& stop)
{
    m_error.clear();
    if (m_output.isEmpty())
        return fail(QStringLiteral("the joiner names no movie to write"));
    if (m_pieces.empty())
        return fail(QStringLiteral("the joiner holds no pieces"));
    lm_ffmpeg_setup_once();

    std::vector<Opened> pieces;
    for (const Piece& piece : m_pieces) {
        // The negated range test turns NaN away too. Later code divides by the rate, so zero must
        // not get past here.
        if (!(piece.rate >= kSlowest && piece.rate <= kFastest))
            return fail(QStringLiteral("%1: the rate %2 is not between %3 and %4")
                            .arg(piece.path)
                            .arg(piece.rate)
                            .arg(kSlowest)
                            .arg(kFastest));
        if (!(piece.position >= 0) || !std::isfinite(piece.position))
            return fail(QStringLiteral("%1: the position %2 is before the movie's start").arg(piece.path).arg(piece.position));
        Opened opened;
        opened.piece = piece;
        opened.source = LMMediaSource::mediaWithPath(piece.path);
        if (!opened.source->open())
            return fail(QStringLiteral("%1: %2").arg(piece.path, opened.source->lastError()));
        const AVFormatContext* context = opened.source->formatContext();
        // Takes the first audio stream and the first real video stream. Cover art is stored as a
        // video stream with the attached-picture flag and must not set the movie's picture format.
        // Other streams are ignored.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            AVStream* stream = context->streams[i];
            const AVMediaType type = stream->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO && !opened.video && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                opened.video = stream;
            else if (type == AVMEDIA_TYPE_AUDIO && !opened.audio)
                opened.audio = stream;
        }
        // Many containers do not start at zero; streamCopy() subtracts this start when it shifts
        // the packets. A file that states no start counts as starting at 0.
        opened.start = context->start_time == AV_NOPTS_VALUE ? 0.0 : lm_ff_time_to_double(context->start_time);
        opened.duration = lm_ff_time_to_double(opened.source->duration());
        if (!opened.video && !opened.audio)
            return fail(QStringLiteral("%1 holds neither video nor audio").arg(piece.path));
        // A piece without length would cover no part of the timeline.
        if (!(opened.duration > 0))
            return fail(QStringLiteral("%1 has no length").arg(piece.path));
        pieces.push_back(std::move(opened));
    }

    // Written whole under a hidden name beside the movie (its extension names the container),
    // then moved into place.
    const QFileInfo target(m_output);
    QDir().mkpath(target.absolutePath());
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.joining-XXXXXX-") + target.fileName());
    // The file has to outlive this object to be renamed, so every way out below must remove or
    // move it.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return fail(QStringLiteral("nothing can be written beside %1: %2").arg(m_output, reserved.errorString()));
    const QString partial = reserved.fileName();
    reserved.close();
    const bool made = canStreamCopy(pieces) ? streamCopy(pieces, partial, stop) : encode(pieces, partial, stop);
    // stop() is asked again because streamCopy() can break off early and still return true with a
    // truncated file. Without this check that file would be moved into place.
    if (!made || stop()) {
        QFile::remove(partial);
        return stop() ? fail(QStringLiteral("stopped")) : false;
    }
    // QFile::rename() does not replace an existing file, so the old movie has to go first. The
    // partial file lies in the same folder, which lets the move be a plain rename.
    if (!lmextras::removeOutputFile(m_output) || !QFile::rename(partial, m_output)) {
        QFile::remove(partial);
        return fail(QStringLiteral("the movie cannot be put at %1").arg(m_output));
    }
    return true;
}

// Copying works only if nothing has to be re-timed, converted or layered: rates are exactly 1, the
// container takes each codec, the pieces are coded alike, and they do not overlap.
bool MovieJoin::canStreamCopy(const std::vector<Opened>& pieces) const
{
    const AVOutputFormat* container = av_guess_format(nullptr, QFile::encodeName(m_output).constData(), nullptr);
    if (!container)
        return false;
    const Opened* firstVideo = nullptr;
    const Opened* firstAudio = nullptr;
    for (const Opened& piece : pieces) {
        if (piece.piece.rate != 1.0)
            return false;
        for (AVStream* stream : { piece.video, piece.audio }) {
            // The query returns 1 for a codec the container takes, 0 for one it does not, and a
            // negative value when it cannot tell; the last two both lead to encoding.
            if (stream && avformat_query_codec(container, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
                return false;
        }
        // Comparing with the first piece is enough, since pieces equal to it are equal to each
        // other. A piece without video or audio does not prevent copying.
        if (piece.video && firstVideo && !codedAlike(piece.video->codecpar, firstVideo->video->codecpar))
            return false;
        if (piece.audio && firstAudio && !codedAlike(piece.audio->codecpar, firstAudio->audio->codecpar))
            return false;
        if (piece.video && !firstVideo)
            firstVideo = &piece;
        if (piece.audio && !firstAudio)
            firstAudio = &piece;
    }
    const std::vector<const Opened*> order = byPosition(pieces);
    for (size_t i = 1; i < order.size(); ++i) {
        // With the previous end at 10.05, a piece at 10.00 passes because 10.10 is not below
        // 10.05, while one at 9.90 forces encoding. Gaps are allowed.
        if (order[i]->piece.position + kTouching < order[i - 1]->end())
            return false;
    }
    return true;
}

bool MovieJoin::streamCopy(const std::vector<Opened>& pieces, const QString& path, const std::function<bool()>& stop)
{
    const std::vector<const Opened*> order = byPosition(pieces);
    const auto output = LMFFMovieStreamOutput::outputWithPath(path);
    std::shared_ptr<LMFFMovieStream> video;
    std::shared_ptr<LMFFMovieStream> audio;
    // Both output streams must exist before startOutput(), so this pass looks through the pieces
    // for the first video and the first audio to model them on.
    for (const Opened* piece : order) {
        if (piece->video && !video && !(video = output->copyOutputStream(piece->video)))
            return fail(QStringLiteral("the video of %1 cannot be copied").arg(piece->piece.path));
        if (piece->audio && !audio && !(audio = output->copyOutputStream(piece->audio)))
            return fail(QStringLiteral("the audio of %1 cannot be copied").arg(piece->piece.path));
    }
    if (!output->startOutput()) {
        output->stopOutput();
        return fail(QStringLiteral("%1 cannot be written").arg(path));
    }
    // A file whose first timestamp is 1.4 s, placed at 10 s, is shifted by 8.6 s, or 8600000
    // microseconds.
    for (const Opened* piece : order) {
        // Every timestamp of the piece moves by this: its first one lands on its position.
        const fftime shift = microseconds(piece->piece.position - piece->start);
        while (const auto packet = piece->source->av_read_frame_image()) {
            // Leaves the current piece only; the next one meets the same test at its first packet.
            // The incomplete file is discarded by run().
            if (stop())
                break;
            const int index = packet->getPacket()->stream_index;
            const AVStream* from = piece->video && index == piece->video->index ? piece->video
                : piece->audio && index == piece->audio->index                  ? piece->audio
                                                                                : nullptr;
            if (!from)
                continue;
            // Packet timestamps count ticks of their own stream's time base, which the shift in
            // microseconds cannot be applied to without knowing it.
            packet->setTime_base(from->time_base);
            packet->setPkt_display_time(shift);
            output->writeRawPacket(packet, from == piece->video ? video : audio);
        }
    }
    output->stopOutput();
    return QFileInfo(path).size() > 0 || fail(QStringLiteral("nothing was written to %1").arg(path));
}

bool MovieJoin::encode(const std::vector<Opened>& pieces, const QString& path, const std::function<bool()>& stop)
{
    // The timeline in spans, each played by one piece (the last one in the list that covers it)
    // or by none.
    struct Span {
        double begin = 0;
        double end = 0;
        const Opened* piece = nullptr;
    };
    // The leading 0 turns a gap before the first piece into a span of its own, without an owner.
    std::vector<double> edges { 0 };
    double length = 0;
    for (const Opened& piece : pieces) {
        edges.push_back(piece.piece.position);
        edges.push_back(piece.end());
        length = std::max(length, piece.end());
    }
    // If A covers 0 to 10 and B, listed later, covers 4 to 6, the sorted edges are 0, 0, 4, 6, 10.
    // The spans become A 0 to 4, B 4 to 6 and A 6 to 10.
    std::sort(edges.begin(), edges.end());
    std::vector<Span> spans;
    for (size_t i = 1; i < edges.size(); ++i) {
        // Testing the middle avoids asking who owns an edge where one piece ends and another
        // begins. Equal edges enclose nothing and are skipped.
        const double middle = (edges[i - 1] + edges[i]) / 2;
        if (!(edges[i] > edges[i - 1]))
            continue;
        // A later match overwrites an earlier one, so the piece further down the list lies on top.
        const Opened* owner = nullptr;
        for (const Opened& piece : pieces) {
            if (piece.piece.position <= middle && middle < piece.end())
                owner = &piece;
        }
        // Edges hidden under another piece do not split a span; a split would make the sound
        // reader seek again for no reason.
        if (!spans.empty() && spans.back().piece == owner)
            spans.back().end = edges[i];
        else
            spans.push_back({ edges[i - 1], edges[i], owner });
    }
    // The spans follow on from 0 without holes, so the first one ending after the time contains
    // it. Times at or past the end, which rounding can produce, fall to the last span.
    auto spanAt = [&](double time) -> const Span* {
        for (const Span& span : spans) {
            if (time < span.end)
                return &span;
        }
        return spans.empty() ? nullptr : &spans.back();
    };

    // The first piece in list order that has video, not the earliest on the timeline, sets the
    // picture size, frame rate and aspect for the whole movie.
    const Opened* shape = nullptr;
    bool hasAudio = false;
    for (const Opened& piece : pieces) {
        if (piece.video && !shape)
            shape = &piece;
        hasAudio = hasAudio || piece.audio;
    }
    LMFFMovieFileOutputFormat format = lm_get_default_movie_file_ouput_format();
    AVRational frameRate { 0, 1 };
    if (shape) {
        const AVCodecParameters* p = shape->video->codecpar;
        frameRate = av_guess_frame_rate(shape->source->formatContext(), shape->video, nullptr);
        if (frameRate.num <= 0 || frameRate.den <= 0)
            frameRate = AVRational { 25, 1 };
        // 4:2:0 pictures take even sizes.
        format.width = std::max(2, p->width & ~1);
        format.height = std::max(2, p->height & ~1);
        // The rate stays a fraction: 30000/1001 is stored as 30000 with a frame time of 1001.
        format.framerate = frameRate.num;
        format.frameTime = frameRate.den;
        const AVRational sar = av_guess_sample_aspect_ratio(shape->source->formatContext(), shape->video, nullptr);
        // Pixel shape times picture shape: 16:15 pixels at 720x576 give 1.333. Without a known
        // pixel shape the default aspect stays.
        if (sar.num > 0 && sar.den > 0)
            format.aspect = float(av_q2d(sar) * p->width / p->height);
        format.video_bitrate = kVideoBitrate;
    }
    format.sample_rate = kSampleRate;

    LMFFMovieFileOutput output;
    output.setPath(path);
    output.setMovieFormat(format);
    output.setAudioInputFormat(lm_get_default_audio_format());
    if (shape)
        output.openVideo();
    if (hasAudio)
        output.openAudio();
    // The order matters: startOutput() is reached only if the streams asked for are open.
    if ((shape && !output.isVideoOpen()) || (hasAudio && !output.isAudioOpen()) || !output.startOutput()) {
        output.stopOutput();
        return fail(QStringLiteral("%1 cannot be written: %2").arg(path, output.writeErrorReason()));
    }

    // Each piece is read by two engine movies of its own: one decodes pictures at any time, the
    // other reads the sound straight on from where its span begins.
    struct Readers {
        std::shared_ptr<LMFFMovie> pictures;
        std::shared_ptr<LMFFMovie> sound;
        const Span* soundSpan = nullptr;
        LMAudioTempo tempo;
    };
    // Readers are made on first use and keyed by the piece's address, which holds because pieces
    // does not change here. A piece with several spans keeps the same readers.
    std::map<const Opened*, std::unique_ptr<Readers>> readers;
    auto readersOf = [&](const Opened* piece) -> Readers& {
        auto& slot = readers[piece];
        if (!slot)
            slot = std::make_unique<Readers>();
        return *slot;
    };

    // Totals are rounded to whole units: 10 seconds at 30000/1001 make 299.7, so 300 pictures,
    // beside 441000 sound frames.
    const int64_t frames = shape ? std::llround(length * av_q2d(frameRate)) : 0;
    const int64_t samples = hasAudio ? std::llround(length * kSampleRate) : 0;
    std::vector<float> block(size_t(kBlockFrames) * 2);
    int64_t frame = 0;
    int64_t sample = 0;
    while ((frame < frames || sample < samples) && !stop() && !output.hasWriteError()) {
        // Without video the rate is 0/1 and this is NaN, but it goes unused because the frame
        // count test below fails first.
        const double frameTime = double(frame) / av_q2d(frameRate);
        // Sound is kept up to the picture being written.
        const bool pictureTurn
            = frame < frames && (sample >= samples || sample >= std::llround(frameTime * kSampleRate));
        // At 25 pictures a second, picture 1 is due at 0.04 s, or sound frame 1764. Two blocks of
        // 1024 are therefore written before it, while picture 0 goes out before any sound.
        if (pictureTurn) {
            const Span* span = spanAt(frameTime);
            std::shared_ptr<LMFFImage> picture;
            if (span && span->piece && span->piece->video) {
                const Opened* piece = span->piece;
                Readers& reader = readersOf(piece);
                if (!reader.pictures && !(reader.pictures = exportMovie(piece->piece.path, true)))
                    return fail(QStringLiteral("%1 cannot be decoded").arg(piece->piece.path));
                // Maps timeline time to time in the piece: at 7 s, a piece placed at 5 with rate 2
                // shows its fourth second, (7 - 5) * 2 = 4.
                const fftime at = microseconds((frameTime - piece->piece.position) * piece->piece.rate);
                reader.pictures->decodeImageAtTime(
                    at,
                    [&picture](const std::shared_ptr<LMMovieImageInterface>& image) {
                        if (auto decoded = std::dynamic_pointer_cast<LMMovieImage>(image))
                            picture = decoded->originFFImage();
                    },
                    true);
            }
            // No picture is a black one.
            output.writeImage(std::static_pointer_cast<pf::Object>(picture));
            ++frame;
            continue;
        }

        const double soundTime = double(sample) / kSampleRate;
        const Span* span = spanAt(soundTime);
        int count = int(std::min<int64_t>(kBlockFrames, samples - sample));
        if (span) {
            // A block ends where its span does, so the next piece starts on time.
            const int64_t spanEnd = std::llround(span->end * kSampleRate);
            // Rounding can put the end on the current frame, for example an end of 1000.4 frames
            // seen from frame 1000. The count is then left alone, since cutting it to 0 would keep
            // the loop from moving on.
            if (spanEnd > sample)
                count = int(std::min<int64_t>(count, spanEnd - sample));
        }
        // The block starts as silence, which is what gets written for a gap or a piece without
        // sound.
        std::fill(block.begin(), block.end(), 0.0f);
        if (span && span->piece && span->piece->audio) {
            const Opened* piece = span->piece;
            Readers& reader = readersOf(piece);
            if (!reader.sound && !(reader.sound = exportMovie(piece->piece.path, false)))
                return fail(QStringLiteral("%1 cannot be decoded").arg(piece->piece.path));
            // Seeks only on entering a span; later blocks of the same span read straight on. A
            // piece that reappears after being covered has a new span, so its reader jumps ahead
            // past the hidden part.
            if (reader.soundSpan != span) {
                reader.soundSpan = span;
                reader.sound->setCurrentTime(microseconds((soundTime - piece->piece.position) * piece->piece.rate));
                reader.sound->flushOperation();
                float first = 1;
                float second = 1;
                LMAudioTempo::splitRate(piece->piece.rate, &first, &second);
                reader.tempo.setRates(first, second);
                reader.tempo.reset();
            }
            const auto movie = reader.sound;
            // The tempo step asks for source sound through the callback, so the amount read from
            // the movie can differ from the count written when the rate is not 1.
            reader.tempo.process(block.data(), count,
                [&movie](void* bytes, int n) { movie->readSample(static_cast<float*>(bytes), 0, n); });
        }
        output.writeSample(block.data(), count);
        sample += count;
    }
    // The output is closed even after a stop or a write error. On a stop no reason is set here,
    // because run() records it.
    const bool written = output.stopOutput();
    if (stop())
        return false;
    return written || fail(QStringLiteral("%1 cannot be written: %2").arg(path, output.writeErrorReason()));
}

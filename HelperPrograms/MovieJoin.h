// The joined movie of a joiner: each piece, a file, placed at its position on the output
// timeline and played at its rate.
//
// Pieces that all play at rate 1, do not overlap and are coded alike (same codecs, sizes and
// coder set-up, which the output container takes) are stream-copied through the engine's packet
// muxer, without decoding; a gap between them is a jump in time. Otherwise the whole movie is
// encoded once by the engine's file writer, in the container's usual codecs, at the first video
// piece's size and frame rate: where two pieces overlap the later one in the list plays, and
// where none plays the picture is black and the sound silent.
//
// The movie is written beside the output path under a hidden name and moved there only when
// whole: a failed or stopped join leaves nothing at the path.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class MovieJoin {
public:
    struct Piece {
        QString path;
        double position = 0;
        double rate = 1;
    };
    MovieJoin(std::vector<Piece> pieces, QString output);

    // Builds the movie; `stop` is asked between steps. False, with the reason in error(), when
    // nothing was written.
    bool run(const std::function<bool()>& stop);
    QString error() const { return m_error; }

private:
    struct Opened;
    bool fail(const QString& reason);
    bool canStreamCopy(const std::vector<Opened>& pieces) const;
    bool streamCopy(const std::vector<Opened>& pieces, const QString& path, const std::function<bool()>& stop);
    bool encode(const std::vector<Opened>& pieces, const QString& path, const std::function<bool()>& stop);

    std::vector<Piece> m_pieces;
    QString m_output;
    QString m_error;
};

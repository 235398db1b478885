// A list of trimmed movies as one timeline of still frames: segment k starts where the trimmed
// ranges of the segments before it end. A menu item that shows its title in motion asks it for
// frames at increasing times that jump back to the start at each wrap; forward requests inside
// one segment go on decoding without a seek, and any backward step looks the segment up again
// and seeks.
//
// One request at a time: requests from several threads wait for each other, and each blocks
// until the segment's engine movie has decoded the frame. The picture answered shares the
// decoded frame, so draw it before the next request.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <memory>
#include <mutex>
#include <vector>

class LMMovieImageInterface;
class TQMovie;

class SegmentsMovie : public pf::Object {
    PF_OBJECT_NO_KEYS(SegmentsMovie, pf::Object)

public:
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;

    SegmentsMovie();
    ~SegmentsMovie() override;

    static std::shared_ptr<SegmentsMovie> movieWithMovies(MovieList movies);

    // The sum of the segments' trimmed lengths.
    fftime duration() const;
    // The first segment that covers the time (time below its start + trimDuration) with its
    // start written to base; nil and the total length when none does.
    std::shared_ptr<TQMovie> get_cur_movie_at_time(fftime time, fftime* base) const;
    // The edited frame at the time on the joined timeline. A time no segment covers decodes
    // nothing and answers the previous frame again; null before any frame was decoded.
    pf::image::Image ciImageAtTime(fftime time);

    MovieList tqmovies() const;
    void setTqmovies(MovieList movies);
    // The segment of the last frame and its start on the joined timeline.
    std::shared_ptr<TQMovie> cur_movie() const;
    void setCur_movie(std::shared_ptr<TQMovie> movie);
    fftime movie_base_time() const;
    void setMovie_base_time(fftime time);
    // The time of the previous request.
    fftime last_time() const;
    void setLast_time(fftime time);
    // The last decoded frame.
    std::shared_ptr<LMMovieImageInterface> frame_image() const;
    void setFrame_image(std::shared_ptr<LMMovieImageInterface> image);

private:
    // Held for a whole request; the fields have their own lock so that readers never wait
    // for a decode.
    std::mutex m_requestLock;
    mutable std::mutex m_lock;
    MovieList m_tqmovies;
    std::shared_ptr<TQMovie> m_curMovie;
    fftime m_movieBaseTime = 0;
    fftime m_lastTime = 0;
    std::shared_ptr<LMMovieImageInterface> m_frameImage;
};

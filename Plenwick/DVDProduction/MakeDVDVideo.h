// Turns a disc's titles and menu pages into the program streams the authoring tools read:
// "title%ld.dvd" per title, "menu%ld.dvd" per page, in the work folder. Runs on the caller's
// (background) thread; progress() and cancel() come from the main thread meanwhile. The
// converters finish on the main loop, so that loop must keep turning during a run.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QString>

#include <memory>
#include <vector>

class DVDLibrary;
class DVDMenuPage;
class TQMovie;

class MakeDVDVideo {
public:
    MakeDVDVideo();
    ~MakeDVDVideo();
    MakeDVDVideo(const MakeDVDVideo&) = delete;
    MakeDVDVideo& operator=(const MakeDVDVideo&) = delete;

    // Encodes everything; returns when all work is done, skipped after a cancel, or stopped by
    // the first failure (see isFailed()), and no conversion or tool of the run is still going.
    // A source file that is gone or unreadable fails the run before anything is encoded.
    void makeDVDVideo(const std::shared_ptr<DVDLibrary>& library, const QString& folder);

    // Weighted share of the run done, 0..1; it never falls. A title weighs its length, a menu
    // page twice its duration, music and subpictures nothing.
    double progress() const;
    void cancel();
    bool isCancelled() const;

    // A step failed: the run stopped there and the rest was cancelled. failureText() names the
    // step ("encoding title 2 (title1.dvd)", "menu 1 subpictures", ...) and why.
    bool isFailed() const;
    QString failureText() const;

    // Conversions run at once (at least 1); by default half the cores, as each conversion keeps
    // about two busy (its one-thread encoder and its decoding and drawing). Titles may run
    // together; menu pages go one at a time beside them, above the count unless it is 1 (a
    // page whose items show a slideshow title in motion waits for the titles). Set before
    // the run.
    void setMaxConcurrentConversions(int count);
    int maxConcurrentConversions() const;

    // The title format; the video rate is the disc's, held to kMinVideoKbps..kMaxVideoKbps.
    static LMFFMovieFileOutputFormat movieOutputFormat(const std::shared_ptr<DVDLibrary>& library);
    static constexpr int64_t kMinVideoKbps = 500;
    static constexpr int64_t kMaxVideoKbps = 8000;
    // Video kilobits per second that fill `bytes` over `seconds` (at least 1 s).
    static int getDvdSizeToBitrate(int64_t bytes, double seconds);
    // The menu cap in kbps: the menu byte budget over the pages' summed durations.
    static int getMaxMenuBitrateForMenus(const std::vector<std::shared_ptr<DVDMenuPage>>& menus);
    static int getMaxMenuBitrateForMenus(const std::vector<pf::ObjectRef>& menus);
    // The title format with the video rate held to the menu cap (kbps) when the result stays
    // above 200 kbps.
    static LMFFMovieFileOutputFormat menuOutputFormat(const LMFFMovieFileOutputFormat& titleFormat, int capKbps);
    // The movies a title (or a menu page's movie) is encoded from; one second of an empty
    // movie when it has none.
    static std::vector<std::shared_ptr<TQMovie>> getMoviesFromTitle(const pf::ObjectRef& title);
    // Seconds: the sum of the movies' trimmed lengths.
    static double lengthFromMovies(const std::vector<std::shared_ptr<TQMovie>>& movies);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

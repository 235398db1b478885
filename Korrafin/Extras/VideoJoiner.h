// A movie to be assembled from pieces of other files, each placed at a position on the output
// timeline and played at a rate, built by the outside program "QTMovieHelperTask" next to the
// main executable: the joiner is archived into a private hand-over file, the program is started
// with the command "joiner" and that file's path, and the file is removed when it has exited.
//
// The program is expected to read the joiner (joinerWithPath), write the joined movie to
// `path` and exit; its exit status is not looked at, the caller sees whether `path` exists.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class LMHelperRun;

class VideoJoinerItem : public pf::Object {
    PF_OBJECT_NO_KEYS(VideoJoinerItem, pf::Object)

public:
    VideoJoinerItem();
    ~VideoJoinerItem() override;

    QString path;
    // Seconds on the joined movie's timeline.
    double position = 0;
    double rate = 1;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;
};

class VideoJoiner : public pf::Object {
    PF_OBJECT_NO_KEYS(VideoJoiner, pf::Object)

public:
    static constexpr char kProgramName[] = "QTMovieHelperTask";
    static constexpr char kCommand[] = "joiner";

    VideoJoiner();
    ~VideoJoiner() override;

    QString path() const;
    void setPath(const QString& path);
    std::vector<std::shared_ptr<VideoJoinerItem>> tracks() const;
    void setTracks(std::vector<std::shared_ptr<VideoJoinerItem>> tracks);

    // Appends a piece (to a copy of the list, which then replaces it).
    void join(const QString& path, double position, double rate);

    // Blocks until the program has exited; the hand-over file is removed however it ends.
    // False when the program could not be started, died, or was cancelled.
    bool exportMovie();
    // From another thread: stops the program; exportMovie then removes what it wrote to `path`.
    void cancel();

    // A new, unused hand-over path in the private work folder; empty when that folder is
    // not usable.
    static QString tempFilePath();
    // The program's side: the joiner archived in a hand-over file, nil (logged) when the file
    // holds none.
    static std::shared_ptr<VideoJoiner> joinerWithPath(const QString& path);

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    mutable std::mutex m_lock;
    QString m_path;
    std::vector<std::shared_ptr<VideoJoinerItem>> m_tracks;
    std::shared_ptr<LMHelperRun> m_task;
};

// Starts "QTMovieHelperTask" from the folder of the main executable with the command followed
// by the arguments. The run is started already; nil (logged) when the program cannot start.
namespace MovieHelperTask {
std::shared_ptr<LMHelperRun> launchMovieHelperTask(const QString& command, const QStringList& arguments);
}

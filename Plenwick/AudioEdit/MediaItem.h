// One background-audio file of a photo slideshow: the file in use, a display name, a thumbnail,
// the name of its own copy in the project's "slideshow-audio" folder and the edited movie that
// holds the kept range and the fades. A slideshow keeps these in play order and asks the class
// for the run of audio segments that plays under the whole show.
//
// Only the name, the copy's name, the trim and the fades are archived (one dictionary under
// "attrs"); after a load the item finds its file through the copy's name, and its engine movie
// is opened the first time the movie is asked for.
#pragma once

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class LMFFMovieInterface;

class MediaItem : public pf::Object {
    PF_OBJECT(MediaItem, pf::Object)

public:
    using ItemList = std::vector<std::shared_ptr<MediaItem>>;

    MediaItem();
    ~MediaItem() override;

    // A new item over the file, or nil when the engine cannot open it or it keeps 0.2 s or less.
    static std::shared_ptr<MediaItem> itemWithPath(const QString& path);
    // itemWithPath, then name, copy name, fades and trim from an "attrs" dictionary; nil also
    // when the dictionary's copy name is not one this class makes.
    static std::shared_ptr<MediaItem> itemWithPathItemAttributes(
        const QString& path, const pf::ValueDictionary& attributes);
    // SHA-256 of the UTF-8 text as 64 lower-case hex digits; an empty text hashes as five spaces.
    static QString shaString(const QString& string);
    // "item-", 64 lower-case hex digits, "." and a file name without "/" that is neither "."
    // nor "..": the only copy names joined into paths inside the project folder.
    static bool isValidItemPathName(const QString& name);

    // The audio that fills `duration` (engine time): the items' kept ranges in play order,
    // cycled as often as needed, pieces under 0.5 s skipped, the last one cut to end exactly at
    // the duration (dropped when 0.1 s or less is left), the final one faded out over at least
    // 1 s. New records over the items' engine movies; the items are not changed.
    static TQMovie::MovieList getTqMovies(const ItemList& items, fftime duration);

    // The file in use: the imported file, or after a load the copy in the project folder; null
    // while that copy is a symbolic link.
    QString path() const;
    void setPath(QString path);
    // The imported file's name without its extension.
    QString name() const;
    void setName(QString name);
    // Made at import; null after a load.
    QImage image() const;
    void setImage(QImage image);
    // "item-<shaString of the import path>.<the imported file's whole name>".
    QString itemPathName() const;
    void setItemPathName(QString name);
    std::shared_ptr<TQMovie> tqmovie() const;
    void setTqmovie(std::shared_ptr<TQMovie> movie);

    // The text of the audio card.
    QString itemName() const { return name(); }
    // The movie, with its engine movie opened from `path` when it has none. A file that does not
    // open leaves the movie without one (logged once per path), trim and fades kept.
    std::shared_ptr<TQMovie> getTqMovie();
    // The kept length in seconds.
    double length() const;
    // A picture of the movie at min(5.5 s, half its length) fitted into 480 x 320; null for a
    // movie without video.
    QImage thumbnailForMovie(const std::shared_ptr<LMFFMovieInterface>& movie) const;

    // "name", "itemPathName" (each only when set), "fadeIn", "fadeOut", "trimStart" and
    // "trimStop" (signed 64-bit engine times).
    pf::ValueDictionary itemAttributes() const;

    // Links the file into the folder (a project's "slideshow-audio") under the copy's name, or
    // copies it when linking fails; nothing to do when the copy is already there. Answers false,
    // with the reason, when the copy is not there afterwards: the file is missing, the copy's
    // name is not valid, a project's copy is a symbolic link (what it points at is not read), or
    // linking and copying failed. `path` does not change.
    bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const;
    // Points `path` at the copy in the folder (a project's "slideshow-audio"), whether or not it
    // is there; a copy reached through a symbolic link is reported and not opened.
    void loadSourceAtPath(const QString& folder, QStringList* problems = nullptr);

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Refuses an archive whose "attrs" is not a dictionary, holds a value of the wrong kind or
    // a copy name that isValidItemPathName refuses.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The "default-audio-icon" picture; null when the resource cannot be read.
    static QImage defaultAudioIcon();

private:
    // Takes the archived fields from the dictionary; answers false with the reason.
    bool applyAttributes(const pf::ValueDictionary& attributes, QString* reason);
    // Why the project's copy is not opened: a symbolic link on its way; null when it may be.
    QString linkProblem() const;

    mutable std::mutex m_lock;
    QString m_path;
    // The project folder the path points into since a load; not archived.
    QString m_projectFolder;
    QString m_name;
    QImage m_image;
    QString m_itemPathName;
    std::shared_ptr<TQMovie> m_tqmovie;
    // The last path that did not open, so that a missing copy is logged once, not per call.
    std::optional<QString> m_failedPath;
};

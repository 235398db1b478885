// What menu music and a menu background video share: one imported file, its edited movie
// (rebuilt from the file, never archived) and the movie's edits flattened for the archive.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DVDFileSource;
class LMFFMovieInterface;
class TQMovie;

class FileMovieData : public CodingBase {
    PF_OBJECT(FileMovieData, CodingBase)

public:
    FileMovieData();
    ~FileMovieData() override;

    std::shared_ptr<LMFFMovieInterface> ffmovie() const;
    // The trimmed length in seconds.
    double musicDuration() const;
    void loadTQMovieWithPath(const QString& path);
    // The movie of the file reference's path with the stored edits applied.
    void loadTQMovieFromProject();
    QStringList movieAttributesKeys() const;
    // None here: music has no picture settings.
    virtual QStringList movieEffectorAttributesKeys() const;
    QStringList tqmovieAttributesKeys() const;
    void newMediaEditDic() const;
    void updateMovieAttributesToMovie();

    std::shared_ptr<DVDFileSource> fileSource() const;
    void setFileSource(std::shared_ptr<DVDFileSource> source);
    std::shared_ptr<TQMovie> tqmovie() const;
    void setTqmovie(std::shared_ptr<TQMovie> movie);
    // Nil until the first archiving or a load.
    std::optional<pf::ValueDictionary> movieAttributes() const;
    void setMovieAttributes(std::optional<pf::ValueDictionary> attributes);

    // Refreshes the edits from the live movie first; without any the key stays out.
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

protected:
    mutable std::recursive_mutex m_lock;

private:
    std::shared_ptr<DVDFileSource> m_fileSource;
    std::shared_ptr<TQMovie> m_tqmovie;
    mutable std::optional<pf::ValueDictionary> m_movieAttributes;
};

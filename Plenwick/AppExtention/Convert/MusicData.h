// A menu page's background music: one imported file and its edited movie (trims, fades,
// volume), whose edits survive archiving as a flattened dictionary.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DVDFileSource;
class LMFFMovieInterface;
class TQMovie;

class MusicData : public CodingBase {
    PF_OBJECT(MusicData, CodingBase)

public:
    MusicData();
    ~MusicData() override;

    // Nil when the file has no audio.
    static std::shared_ptr<MusicData> musicDataWithPath(const QString& path);

    std::shared_ptr<LMFFMovieInterface> ffmovie() const;
    // The trimmed length in seconds.
    double musicDuration() const;
    void loadTQMovieWithPath(const QString& path);
    void loadTQMovieFromProject();
    QStringList movieAttributesKeys() const;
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

    QStringList allCoderKeys() const override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

private:
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<DVDFileSource> m_fileSource;
    std::shared_ptr<TQMovie> m_tqmovie;
    mutable std::optional<pf::ValueDictionary> m_movieAttributes;
};

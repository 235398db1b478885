// A menu page's background music: one imported file and its edited movie (trims, fades,
// volume), whose edits survive archiving as a flattened dictionary.
#pragma once

#include "AppExtention/Convert/FileMovieData.h"

class MusicData : public FileMovieData {
    PF_OBJECT_NO_KEYS(MusicData, FileMovieData)

public:
    MusicData();
    ~MusicData() override;

    // Nil when the file has no audio.
    static std::shared_ptr<MusicData> musicDataWithPath(const QString& path);

    QStringList allCoderKeys() const override;
};

// A movie that stands in for an engine movie, as production's own sources do, and hands out
// finished pictures.
#pragma once

#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <memory>

// Answers every decode request at once: the action runs before the decode call returns, with a
// newly made picture that has a size of 32 x 24 and no pixels set here. The requested time plays
// no part, so asking for the current picture is the same as asking for time 0. The setters discard
// their values, and the maximum media time follows the duration.
class StandInMovie : public LMFFMovieInterface {
public:
    fftime duration() const override { return 4000000; }
    fftime currentTime() const override { return 0; }
    void setCurrentTime(fftime) override { }
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return false; }
    void flushOperation() override { }
    void setExportMovie(bool) override { }
    void setDisableVideo(bool) override { }
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void configOutputFormat(LMFFAudioFormat) override { }
    bool readSample(float*, int, int) override { return false; }
    fftime currentVideoMediaMaxTime() const override { return duration(); }
    void decodeImageAtTime(fftime, const LMMovieImageAction& action, bool) override
    {
        // A new object for each request, so a receiver that keeps or alters its picture does not
        // affect the next one.
        auto image = std::make_shared<ImageCachedMovieImage>();
        image->setImage_size(QSizeF(32, 24));
        action(image);
    }
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override { decodeImageAtTime(0, action, true); }
    void setPlayVolume(double) override { }
};


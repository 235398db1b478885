// A photo slideshow posing as an engine movie, so that list previews, players and the
// transcoder treat it like a clip. It keeps no edit settings of its own: it is its own
// effector, answers nil for settings it does not have and ignores writes to them.
//
// Frames come from the slideshow renderer; a section without a timeline renders nothing.
#pragma once

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/Object.h"

#include <atomic>
#include <memory>
#include <mutex>

class KZSectionRenderItem;

class ImageRenderVideo : public pf::Object, public LMFFMovieInterface {
    PF_OBJECT(ImageRenderVideo, pf::Object)

public:
    ImageRenderVideo();
    ~ImageRenderVideo() override;

    std::shared_ptr<KZSectionRenderItem> imageRender() const;
    void setImageRender(std::shared_ptr<KZSectionRenderItem> section);

    // The section's length, multiplied in single precision as the renderer keeps it.
    fftime duration() const override;
    fftime currentTime() const override { return m_currentTime.load(); }
    void setCurrentTime(fftime time) override { m_currentTime = time; }
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return false; }
    void flushOperation() override { }
    void setExportMovie(bool) override { }
    void setDisableVideo(bool) override { }
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void configOutputFormat(LMFFAudioFormat) override { }
    bool readSample(float*, int, int) override { return false; }
    fftime currentVideoMediaMaxTime() const override { return 36000LL * 1000000; }
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) override;
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override;
    void setPlayVolume(double) override { }
    // 960 x 720 on a 4:3 disc, else 960 x 540.
    QSizeF videoSize() const override;
    QImage thumbnailAtTime(fftime time, QSizeF size) override;
    std::shared_ptr<pf::Object> effectorObject() override;

    // A slideshow is never turned.
    float rotate() const { return 0; }
    void setRotate(float) { }

    pf::Value valueForUndefinedKey(const QString& key) const override;
    bool setValueForUndefinedKey(const pf::Value& value, const QString& key) override;
    bool setNilValueForKey(const QString& key) override;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<KZSectionRenderItem> m_section;
    std::atomic<fftime> m_currentTime { 0 };
};

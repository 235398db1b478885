// Everything the user decided about one video: the kept pieces (trim list), a picture or text
// watermark, the chosen subtitle file and the mosaic regions. It is a segment of one engine
// movie; the other edits live in the movie's effector and so are shared by every record over
// the same movie. Encoding, authoring and the DVD preview never use a record whole: they split
// it into plain one-piece records with validTQMovies.
//
// Watermark geometry is stored as fractions of the output video size with the origin at the
// lower left; the watermark is rendered once into a picture of its visible part.
#pragma once

#include "AppExtention/Convert/MosaicItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"

#include "Korrafin/Movie/LMSegmentMovie.h"

#include "ImageFilter/Image.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class DVDFileSource;
class QTimer;

class TQMovie : public LMSegmentMovie {
    PF_OBJECT(TQMovie, LMSegmentMovie)

public:
    using TrimList = std::vector<std::shared_ptr<MovieTrimItem>>;
    using MosaicList = std::vector<std::shared_ptr<MosaicItem>>;
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;

    TQMovie();
    ~TQMovie() override;

    // The base factory; a DVD title then decodes only its first audio stream and shows no
    // subtitle. Nil when the base refuses the source.
    static std::shared_ptr<TQMovie> movieWithSource(const std::shared_ptr<LMMediaSource>& source);
    // Over an engine movie without medias, from 0 to 360,000 s: a stand-in when nothing plays.
    static std::shared_ptr<TQMovie> movieWithEmptyFFMovie();
    // The validTQMovies of each record, in order, in one list.
    static MovieList moviesFromTrimMovies(const MovieList& movies);

    // Timeline, in engine time.
    std::shared_ptr<LMFFMovieInterface> movie() const { return ff_movie(); }
    void setMovie(std::shared_ptr<LMFFMovieInterface> movie) { updateFFMovie(std::move(movie)); }
    fftime trimStart() const { return start(); }
    void setTrimStart(fftime time) { setStart(time); }
    fftime trimStop() const { return stop(); }
    void setTrimStop(fftime time) { setStop(time); }
    // trimStop - trimStart, not clamped.
    fftime trimDuration() const { return trimStop() - trimStart(); }
    virtual bool hasAudio() const;
    virtual bool hasVideo() const;
    // Written by key with the other attributes; the movie decides.
    void setHasAudio(bool) { }
    void setHasVideo(bool) { }
    // DVD titles: 4 for a 4:3 title set, else 3. Files: 5, the whole picture.
    int32_t defaultZoomType() const override;
    QSizeF videoOutputSize() const;
    // Also drops the rendered watermark and takes it off the effector.
    void setVideoOutputSize(QSizeF size);

    // Trims and chapters.
    TrimList trimArray() const;
    void setTrimArray(TrimList trims);
    // The trim list with each item's place on the joined timeline set (the items themselves
    // change); without trims, one item over trimStart .. trimStop with the record's fades.
    TrimList validTrimArray() const;
    // One plain record per kept piece, over the same engine movie. Puts the watermark on the
    // effector first when it lacks one.
    virtual MovieList validTQMovies();
    // One record per chapter of the source, with the lead-in before a first chapter that does
    // not start at 0; pieces of 0.01 s or less are left out.
    MovieList getChapterMovies() const;
    bool hasChaptersInSource() const;

    pf::image::Image thumbnail() const;
    void setThumbnail(pf::image::Image image);
    void setThumbnailImage(const QImage& image);
    MosaicList mosaicArray() const;
    void setMosaicArray(MosaicList mosaics);
    // The subtitle file the user chose, and the encoding chosen for it (0: automatic).
    QString subtitlePath() const;
    void setSubtitlePath(QString path);
    uint64_t subtitleEncoding() const;
    void setSubtitleEncoding(uint64_t encoding);
    // The chosen file's text kept as UTF-8, which the engine opened, and the encoding that read
    // the file (SubtitleFile); nil while no subtitle is open.
    std::shared_ptr<DVDFileSource> subtitleCopy() const;
    void setSubtitleCopy(std::shared_ptr<DVDFileSource> copy);
    uint64_t subtitleFileEncoding() const;
    void setSubtitleFileEncoding(uint64_t encoding);

    // Watermark settings.
    bool enableWatermark() const;
    void setEnableWatermark(bool enable);
    // 0 picture, 1 text.
    int watermarkType() const;
    void setWatermarkType(int type);
    QString watermarkText() const;
    void setWatermarkText(QString text);
    QFont watermarkTextFont() const;
    void setWatermarkTextFont(QFont font);
    QColor watermarkTextColor() const;
    void setWatermarkTextColor(QColor color);
    // Kept for the editor; the record does not read it.
    QString watermarkImagePath() const;
    void setWatermarkImagePath(QString path);
    QImage watermarkImage() const;
    void setWatermarkImage(QImage image);
    // The rendered watermark; null means it must be rendered again.
    QImage watermarkCacheImage() const;
    void setWatermarkCacheImage(QImage image);
    // Fractions of the output size: origin and picture size.
    QRectF watermarkRect() const;
    void setWatermarkRect(QRectF rect);
    QString watermarkRectString() const;
    void setWatermarkRectString(QString text);
    // Fractions of the output size: text size.
    QSizeF watermarkTextSize() const;
    void setWatermarkTextSize(QSizeF size);
    QString watermarkTextSizeString() const;
    void setWatermarkTextSizeString(QString text);
    float watermarkOpacity() const;
    void setWatermarkOpacity(float opacity);

    // Off, picture, no text, opaque, DejaVu Sans of 80 pixels in white, {0, 0, 0.3, 0.3}; the
    // text size stays.
    void resetWatermark();

    // Pixel views of the fractional geometry (output size below one pixel counts as one).
    QPointF watermarkPoint() const;
    void setWatermarkPoint(QPointF point);
    QSizeF watermarkImageDisplaySize() const;
    void setWatermarkImageDisplaySize(QSizeF size);
    QSizeF watermarkTextDisplaySize() const;
    void setWatermarkTextDisplaySize(QSizeF size);
    QRectF realWatermarkRect() const;
    void setRealWatermarkRect(QRectF rect);
    QRectF maxWatermarkRect() const;

    // Renders only when there is no rendered watermark.
    void updateWatermarkImage();
    void forceUpdateWatermarkImage();
    // The watermark in output-frame coordinates with its opacity applied; null when there is
    // none.
    pf::image::Image watermark();
    // Replaces the effector's watermark soon; calls within 0.001 s cause one refresh. On the
    // main thread (from another thread it is handed there).
    void updateMovieWatermarkImage();
    // Replaces it now.
    virtual void updateMovieWatermarkImageHelper();
    // Replaces it now when the effector has none and the watermark is on.
    virtual void updateMovieWatermarkImageIfNeeded();

    // The named compositing filter over the background; "SourceInCompositing" for sourceIn.
    static pf::image::Image composition(
        const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceInImage(const pf::image::Image& image, const pf::image::Image& background);

    // nil to a number key stores 0, to the font the default font.
    bool setNilValueForKey(const QString& key) override;

private:
    QSizeF outputSizeAtLeastOnePixel() const;

    // Guards the settings and the rendered watermark, which production may render on its own
    // thread while the editor changes settings.
    mutable std::recursive_mutex m_lock;
    TrimList m_trimArray;
    pf::image::Image m_thumbnail;
    MosaicList m_mosaicArray;
    QString m_subtitlePath;
    uint64_t m_subtitleEncoding = 0;
    std::shared_ptr<DVDFileSource> m_subtitleCopy;
    uint64_t m_subtitleFileEncoding = 0;
    bool m_enableWatermark = false;
    int m_watermarkType = 0;
    QString m_watermarkText;
    QFont m_watermarkTextFont;
    QColor m_watermarkTextColor;
    QString m_watermarkImagePath;
    QImage m_watermarkImage;
    QImage m_watermarkCacheImage;
    // Where the rendered part starts in the output frame.
    QPointF m_watermarkCacheOrigin;
    QRectF m_watermarkRect;
    QSizeF m_watermarkTextSize { 0, 0 };
    float m_watermarkOpacity = 1.0f;
    // Main thread only.
    QTimer* m_refreshTimer = nullptr;
};

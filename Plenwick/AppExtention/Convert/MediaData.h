// One entry of the disc-structure list: a clip of a title, a chapter of a clip, or a photo
// slideshow. It holds the entry's edited movie, its place in the list and its menu button.
// The movie is never archived: its edits are flattened into movieAttributes when the entry is
// archived and applied to a freshly built movie when a project is loaded.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class DVDFileSource;
class DVDPageItem;
class DVDTitleData;
class LMFFMovieInterface;
class MediaDataView;
class MediaSectionItem;
class TQMovie;

class MediaData : public CodingBase {
    PF_OBJECT(MediaData, CodingBase)

public:
    using MediaList = std::vector<std::shared_ptr<MediaData>>;
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;
    // The video sheet's "All Tracks": every audio stream plays.
    static constexpr int64_t kAllAudioTracks = 99;

    MediaData();
    ~MediaData() override;

    // Movies and edits.
    void newMediaEditDic() const;
    void updateMovieAttributesToMovie();
    void loadTQMovie();
    // loadTQMovie, then the stored edits, the audio track and the subtitle (its kept copy, or
    // for a project saved before copies were kept, the chosen file in its stored encoding).
    // What could not be restored is added to problems.
    void loadTQMovieFromProject(QStringList* problems = nullptr);
    // The kept UTF-8 copy of the entry's subtitle, a file the project folder keeps: the movie's,
    // or without a movie the one the stored edits name. Nil without one.
    std::shared_ptr<DVDFileSource> subtitleCopy() const;
    QStringList movieAttributesKeys() const;
    QStringList movieEffectorAttributesKeys() const;
    QStringList tqmovieAttributesKeys() const;
    std::shared_ptr<LMFFMovieInterface> ffmovie() const;
    // One plain movie per kept range, placed in the source by the entry's range.
    MovieList segmentMovies() const;

    static QImage thumbnailForTqMovie(const std::shared_ptr<TQMovie>& movie);
    // The list's thumbnail made anew from the entry's edits: a clip's frame as its edits show it
    // (thumbnailForTqMovie of its first kept piece); a slideshow's first photo cropped, turned and
    // coloured as it is edited, since a frame of the show may be mostly black around small
    // photos. The "DefaultImage" picture when none can be made.
    void refreshPreviewImage();
    static QImage thumbnailForMovie(const std::shared_ptr<LMFFMovieInterface>& movie);
    // For the list's drag and drop: shares the movie; chapters are the same objects.
    static std::shared_ptr<MediaData> copyMediaFromMedia(const std::shared_ptr<MediaData>& media);
    static void copyMediaEditEndWithMedia(const std::shared_ptr<MediaData>& media);
    void flushSuperTitleData(const std::shared_ptr<DVDTitleData>& title);
    void flushSuperMediaData(const std::shared_ptr<MediaData>& clip);

    // Properties.
    std::shared_ptr<DVDTitleData> superTitleData() const;
    void setSuperTitleData(const std::shared_ptr<DVDTitleData>& title);
    bool isImageData() const;
    void setIsImageData(bool value);
    double imageDataDuration() const;
    void setImageDataDuration(double seconds);
    QString path() const;
    void setPath(QString path);
    QString name() const;
    void setName(QString name);
    QImage previewImage() const;
    void setPreviewImage(QImage image);
    std::shared_ptr<TQMovie> tqmovie() const;
    void setTqmovie(std::shared_ptr<TQMovie> movie);
    pf::ValueDictionary movieAttributes() const;
    void setMovieAttributes(pf::ValueDictionary attributes);
    std::shared_ptr<MediaSectionItem> sectionItem() const;
    void setSectionItem(std::shared_ptr<MediaSectionItem> item);
    std::shared_ptr<MediaDataView> mediaDataView() const;
    void setMediaDataView(std::shared_ptr<MediaDataView> view);
    bool hasSubMedia() const;
    void setHasSubMedia(bool value);
    MediaList subMediaArray() const;
    void setSubMediaArray(MediaList media);
    bool isSubMedia() const;
    void setIsSubMedia(bool value);
    std::shared_ptr<MediaData> superMediaData() const;
    void setSuperMediaData(const std::shared_ptr<MediaData>& clip);
    int64_t audioTreamTag() const;
    void setAudioTreamTag(int64_t tag);
    bool isTitle() const;
    void setIsTitle(bool value);
    // The entry's own menu button.
    std::shared_ptr<DVDPageItem> menuItem() const;
    void setMenuItem(std::shared_ptr<DVDPageItem> item);

    QStringList allCoderKeys() const override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    mutable std::recursive_mutex m_lock;
    std::weak_ptr<DVDTitleData> m_superTitleData;
    bool m_isImageData = false;
    double m_imageDataDuration = 0;
    QString m_path;
    QString m_name;
    QImage m_previewImage;
    std::shared_ptr<TQMovie> m_tqmovie;
    // Refreshed from the live movie just before archiving.
    mutable pf::ValueDictionary m_movieAttributes;
    std::shared_ptr<MediaSectionItem> m_sectionItem;
    std::shared_ptr<MediaDataView> m_mediaDataView;
    bool m_hasSubMedia = false;
    MediaList m_subMediaArray;
    bool m_isSubMedia = false;
    std::weak_ptr<MediaData> m_superMediaData;
    int64_t m_audioTreamTag = kAllAudioTracks;
    bool m_isTitle = false;
    std::shared_ptr<DVDPageItem> m_menuItem;
};

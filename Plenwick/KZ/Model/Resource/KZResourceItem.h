// One imported media file in a resource folder: its type, resource and hash IDs, the facts
// worked out once at import (name, format, thumbnail, size, duration) and a preview and a source
// object loaded on demand. What an import keeps and how a file loads depend on the type and
// are set up as strategies (configureForImage, configureForVideo, configureForAudio).
//
// The load flags are switched by the render thread and the main thread: each flag and its
// object change together under the item's lock, and loaded objects are handed out by shared
// pointer, so a picture in use outlives an unload. Caller errors are logged with a short fixed
// text and refused.
#pragma once

#include "KZ/Model/Render/KZBackPicture.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class KZVideoDecoder;
class LMFFMovieInterface;
class LMFFMovie;

class KZResourceItem : public pf::Object, public KZBackPicture {
    PF_OBJECT_NO_KEYS(KZResourceItem, pf::Object)

    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // A loaded object: std::shared_ptr<const QImage> for an image, std::shared_ptr<KZVideoDecoder>
    // for a video, std::shared_ptr<LMFFMovieInterface> for audio; empty when none.
    using ResourceObject = std::any;
    using PathMap = std::function<QString(const QString& resourceDir)>;
    // Gives the info of a file placed in a new resource folder, or nothing to refuse it.
    using Preprocess = std::function<std::optional<pf::ValueDictionary>(const QString& path)>;
    using Initiation = std::function<ResourceObject(const QString& path)>;

    // Info keys.
    static const QString kInfoName;
    static const QString kInfoFormat;
    static const QString kInfoThumbnail;
    static const QString kInfoResolution;
    static const QString kInfoDuration;

    // Made by the class operations and by unarchiving only.
    explicit KZResourceItem(Passkey);
    ~KZResourceItem() override;

    // Items come from itemOf or from an archive: "Use Class Method", nil.
    static std::shared_ptr<KZResourceItem> init();
    // The item of a file placed in a resource folder, when the type's preprocessing accepts it.
    static std::shared_ptr<KZResourceItem> itemOf(
        int64_t type, const QString& resourceID, const QString& hashID, const QString& path);
    // Nil ("wrong paras") for a resource ID that is not valid or whose hash is not hashID, or a
    // type out of range.
    static std::shared_ptr<KZResourceItem> initWithType(
        int64_t type, const QString& resourceID, const QString& hashID, const pf::ValueDictionary& info);

    // Same type and hash ID; the source letter does not count.
    bool isEqual(const pf::ObjectRef& other) const;
    // Takes the ID when it is valid and names the same resource (its hash is ours).
    void updateResourceID(const QString& resourceID);

    int64_t enType() const { return m_type; }
    QString strResourceID() const;
    QString strHashID() const { return m_hashID; }
    pf::ValueDictionary dicInfo() const { return m_info; }
    ResourceObject oResourcePreview() const;
    ResourceObject oResourceSource() const;
    bool bLoadPreview() const;
    bool bLoadSource() const;
    // YES loads the object (once: a failed load is retried only after NO), NO releases it.
    void setBLoadPreview(bool load) override;
    void setBLoadSource(bool load) override;
    QString previewPath() const;
    QString sourcePath() const;

    // Strategy tables, by type (0 to 2); another type is refused with "wrong type".
    static void setUpPathMapPreview(const PathMap& preview, const PathMap& source, int64_t type);
    static void setUpPreprocess(const Preprocess& preprocess, int64_t type);
    static void setUpInitiation(const Initiation& initiation, int64_t type);
    static PathMap pathMapPreviewFor(int64_t type);
    static PathMap pathMapSourceFor(int64_t type);
    static Preprocess preprocessFor(int64_t type);
    static Initiation initiationFor(int64_t type);

    // Images.
    static void configureForImage();
    // By the name's extension, any case: the 22 listed picture formats.
    static bool isKindOfImage(const QString& path);
    static bool isKindOfPDF(const QString& path);
    bool isImage() const;
    QString imageName() const;
    QString imageFormat() const;
    QImage imageThumbnail() const;
    QSizeF imageResolution() const;
    std::shared_ptr<const QImage> imagePreview() const;
    std::shared_ptr<const QImage> imageSource() const;
    // The loaded pictures as a background record takes them; null for another type or while
    // none is loaded.
    QImage sourcePicture() const override;
    QImage previewPicture() const override;
    // The item's own equality.
    bool isSameResource(const KZBackPicture& other) const override;

    // Videos.
    static void configureForVideo();
    static bool isKindOfVideo(const QString& path);
    bool isVideo() const;
    QString videoName() const;
    QString videoFormat() const;
    QImage videoThumbnail() const;
    QSizeF videoResolution() const;
    float videoDuration() const;
    // The engine movie of the source decoder, else of the preview decoder.
    std::shared_ptr<LMFFMovie> video() const;
    void videoSeek() const;
    QImage videoFrameAt(float time) const;

    // Audio.
    static void configureForAudio();
    static bool isKindOfAudio(const QString& path);
    bool isAudio() const;
    QString audioName() const;
    QString audioFormat() const;
    float audioDuration() const;
    // The preview movie, else the source movie.
    std::shared_ptr<LMFFMovieInterface> audio() const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    struct Slot {
        bool wanted = false;
        ResourceObject object;
    };
    void setLoad(Slot KZResourceItem::*slot, bool load, bool preview);
    pf::Value infoValue(const QString& key) const;
    // The info value while the resource is of the type; nil for another type, so that a
    // video's accessors answer nothing for a picture.
    pf::Value infoValueOf(int64_t type, const QString& key) const;
    std::shared_ptr<KZVideoDecoder> videoDecoder() const;
    static bool registerWithArchives();
    static const bool s_registered;

    // Type, hash and info are fixed once the item is made (or decoded).
    int64_t m_type = 0;
    QString m_hashID;
    pf::ValueDictionary m_info;

    mutable std::mutex m_lock;
    QString m_resourceID;
    Slot m_preview;
    Slot m_source;
    // Serialises loads, so the last caller's flag and object stand together.
    std::mutex m_loadLock;
};

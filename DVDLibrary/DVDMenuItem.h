// The library's own menu element, as the template menus hold them: a picture frame with
// live content, a button picture or a text, drawn with rotation, rounding and a frame mask.
#pragma once

#include "DVDLibrary/DLCodingObject.h"
#include "DVDLibrary/DVDJumpSettable.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDStaticImageProvider.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>

class DVDLibraryButtonResource;
class DVDLibraryFrameResource;

class __attribute__((visibility("default"))) DVDMenuItem : public DLCodingObject,
                                                            public DVDMenuElement,
                                                            public DVDJumpSettable,
                                                            public DVDStaticImageProvider {
    PF_OBJECT(DVDMenuItem, DLCodingObject)

public:
    // imageAtTime: the still picture of a page, and the menu thumbnail (frames drawn empty).
    static constexpr int64_t kStillTime = INT64_MAX;
    static constexpr int64_t kThumbnailTime = INT64_MAX - 10;

    DVDMenuItem();
    ~DVDMenuItem() override;

    QStringList allCoderKeys() const override;
    // Applies the older "itemBehind" key after the key list and adopts the text source.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;
    // The copy gets its own copy of the text source.
    std::shared_ptr<DLCodingObject> copy() const override;

    int32_t level() const override { return m_level; }
    void setLevel(int32_t level) { m_level = level; }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    double rotation() const override { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    // The jump target is not retained.
    pf::ObjectRef jump() const override { return m_jumpObj.lock(); }
    void setJump(const pf::ObjectRef& jump) override { m_jumpObj = jump; }
    bool is_text_item() const { return m_isTextItem; }
    void setIs_text_item(bool isTextItem) { m_isTextItem = isTextItem; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    // An object adopting DVDMenuTextResource.
    pf::ObjectRef textSource() const { return m_textSource; }
    void setTextSource(const pf::ObjectRef& textSource) { m_textSource = textSource; }
    std::shared_ptr<DVDLibraryFrameResource> frameResource() const { return m_frameResource; }
    void setFrameResource(const std::shared_ptr<DVDLibraryFrameResource>& resource) { m_frameResource = resource; }
    std::shared_ptr<DVDLibraryButtonResource> buttonResource() const { return m_buttonResource; }
    void setButtonResource(const std::shared_ptr<DVDLibraryButtonResource>& resource) { m_buttonResource = resource; }
    double roundValue() const override { return m_roundValue; }
    void setRoundValue(double roundValue) { m_roundValue = roundValue; }
    bool useFrame() const { return m_useFrame; }
    void setUseFrame(bool useFrame) { m_useFrame = useFrame; }
    bool useStaticImage() const { return m_useStaticImage; }
    void setUseStaticImage(bool useStaticImage) { m_useStaticImage = useStaticImage; }
    QImage menuStaticImage() const { return m_menuStaticImage; }
    void setMenuStaticImage(const QImage& image) { m_menuStaticImage = image; }
    std::optional<DLShadow> shadow() const override { return m_shadow; }
    void setShadow(const std::optional<DLShadow>& shadow) { m_shadow = shadow; }

    QString frameObject() const;
    void setFrameObject(const QString& text);
    void useTextSource(bool use) { m_isTextItem = use; }

    bool isButtonItem() const override;
    bool isVideoItem() const;
    bool isStaticItem() const override;
    bool isTextItem() const override;
    bool isValid() const override;
    bool highlightModeEmptyInDVD() const override;
    bool itemBehind() const { return m_level < -99; }
    bool useVideoFrame() const { return m_useFrame; }
    bool isAction() const { return true; }
    bool forceShowItem() const { return false; }
    QImage validStaticImage() const override;

    QImage imageAtTime(int64_t time) override;
    // Draws the content for the time into the context.
    void fillImageAtTime(int64_t time, QPainter* context);
    // Draws the centred part of the image with the context's aspect over the whole context.
    void drawImage(const QImage& image, QPainter* context) const;
    static QRectF scaleRectIn(const QRectF& source, const QRectF& target);

private:
    int32_t m_level = 0;
    QRectF m_frame;
    double m_rotation = 0;
    std::weak_ptr<pf::Object> m_jumpObj;
    bool m_isTextItem = false;
    bool m_disabled = false;
    pf::ObjectRef m_textSource;
    std::shared_ptr<DVDLibraryFrameResource> m_frameResource;
    std::shared_ptr<DVDLibraryButtonResource> m_buttonResource;
    double m_roundValue = 0;
    bool m_useFrame = false;
    bool m_useStaticImage = false;
    QImage m_menuStaticImage;
    std::optional<DLShadow> m_shadow;
};

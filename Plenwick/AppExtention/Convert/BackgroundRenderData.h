// A menu page's background slideshow: the user's pictures one after another, each followed by
// a transition composition into the next (the last leads back to the first). A page holds it
// as its custom background drawer.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include "DVDLibrary/DLCustomDrawer.h"
#include "ImageFilter/Image.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class BackPictureItem;
class KZTransitionRender;

class BackgroundRenderData : public CodingBase, public DLCustomDrawer {
    PF_OBJECT(BackgroundRenderData, CodingBase)

public:
    using PictureList = std::vector<std::shared_ptr<BackPictureItem>>;

    BackgroundRenderData();
    ~BackgroundRenderData() override;

    // What a page without a slideshow gets: the library's first transition, 3 s a picture,
    // 0.8 s a transition, the page duration following the slideshow, no pictures.
    static std::shared_ptr<BackgroundRenderData> defaultMenuDrawer();

    QString renderName() const;
    void setRenderName(QString name);
    // Not archived: rebuilt by b_updateCurrentRenderWithNameOrSizeChanged.
    std::shared_ptr<KZTransitionRender> currentRender() const;
    void setCurrentRender(std::shared_ptr<KZTransitionRender> render);
    double everyImageDuration() const;
    void setEveryImageDuration(double seconds);
    double everyRenderDuration() const;
    void setEveryRenderDuration(double seconds);
    bool useRenderDurAsMenuDur() const;
    void setUseRenderDurAsMenuDur(bool value);
    PictureList imageItemArray() const;
    void setImageItemArray(PictureList pictures);

    // The period in seconds: every picture followed by one transition; 0 without pictures.
    double p_totalTime() const;
    // A renderer for renderName at the menu size of the page the editor shows (the disc's
    // menu size without an editor), type 2; none when the library does not hold the name.
    void b_updateCurrentRenderWithNameOrSizeChanged();

    void drawInRect(const QRectF& rect) override;
    // The slideshow frame at an engine time; the still time counts as 0.
    void drawInRect(const QRectF& rect, int64_t atTime) override;
    // The slideshow frame at a time in seconds, fitted into the rectangle.
    void drawImageAtTime(double seconds, const QRectF& rect);

    QStringList allCoderKeys() const override;

private:
    pf::image::Image p_wrappedPicture(const QImage& picture) const;
    mutable std::mutex m_lock;
    // Held across one transition's inputs and snapshot, which share the renderer.
    std::mutex m_renderLock;
    // The two pictures of the transition drawn last, wrapped once, so that the renderer sees
    // the same images frame after frame and keeps what it drew of them (under m_renderLock).
    std::vector<std::pair<qint64, pf::image::Image>> m_wrappedPictures;
    QString m_renderName;
    std::shared_ptr<KZTransitionRender> m_currentRender;
    double m_everyImageDuration = 0;
    double m_everyRenderDuration = 0;
    bool m_useRenderDurAsMenuDur = false;
    PictureList m_imageItemArray;
};

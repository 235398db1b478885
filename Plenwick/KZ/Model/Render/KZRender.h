// A composition of the slideshow libraries drawn offscreen at a fixed size. The caller sets the
// composition's inputs under the keys below and takes a snapshot; the animation's time always
// travels in "Time", and the engine itself is always asked for composition time 0.
//
// Renderers are made by the static factories, which answer null when no renderer can be made
// (no composition, or one the engine cannot draw at that size). The typeless factories answer
// null on KZRender itself; each subclass supplies its own type. Like the engine renderer under
// it, a renderer is driven by one thread at a time and takes no lock.
#pragma once

#include "Composition/Composition.h"
#include "Composition/Renderer.h"
#include "ImageFilter/Filter.h"
#include "ImageFilter/Image.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

// Published keys of the compositions ("Indexs" is spelled so).
inline const QString kRenderKeyTime = QStringLiteral("Time");
inline const QString kRenderKeyImages = QStringLiteral("Images");
inline const QString kRenderKeyInputImage = QStringLiteral("Image");
inline const QString kRenderKeyBackgroundImage = QStringLiteral("BackgroundImage");
inline const QString kRenderKeyImageA = QStringLiteral("ImageA");
inline const QString kRenderKeyImageB = QStringLiteral("ImageB");
inline const QString kRenderKeyCount = QStringLiteral("Count");
inline const QString kRenderKeyIndexes = QStringLiteral("Indexs");
inline const QString kRenderKeyContent = QStringLiteral("Content");
inline const QString kRenderKeyFontName = QStringLiteral("FontName");
inline const QString kRenderKeyFontSize = QStringLiteral("FontSize");
inline const QString kRenderKeyFontColor = QStringLiteral("FontColor");
inline const QString kRenderKeyMoveIn = QStringLiteral("MoveIn");
inline const QString kRenderKeyMoveOut = QStringLiteral("MoveOut");
inline const QString kRenderKeyX = QStringLiteral("X");
inline const QString kRenderKeyY = QStringLiteral("Y");

class KZRender {
public:
    using CompositionRef = std::shared_ptr<const pf::composition::Composition>;

    // Renderer types (enType).
    static constexpr int64_t kTypeSlideshow = 0;
    static constexpr int64_t kTypeIndexes = 1;
    static constexpr int64_t kTypeTransition = 2;
    static constexpr int64_t kTypeText = 3;
    // The size of index renderers and of the composition chooser's previews.
    static QSizeF previewSize() { return QSizeF(120, 90); }
    static constexpr float kDefaultSharpeness = 0.4f;

protected:
    // Only the factories make renderers.
    struct Passkey {
        explicit Passkey() = default;
    };
    struct Setup {
        QSizeF size;
        int64_t type = 0;
        QString name;
        std::unique_ptr<pf::composition::Renderer> renderer;
    };

public:
    KZRender(Passkey, Setup setup);
    virtual ~KZRender();
    KZRender(const KZRender&) = delete;
    KZRender& operator=(const KZRender&) = delete;

    // For type 1 the size is 120 × 90 whatever is given. The engine draws at the size rounded
    // to whole pixels. Null without a composition or when the engine cannot draw it at that size.
    static std::shared_ptr<KZRender> initWithSize(
        const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);
    // Null here; the subclasses answer a renderer of their own type.
    static std::shared_ptr<KZRender> initWithSize(const QSizeF& size, const QString& name, CompositionRef composition);
    // initWithSize at 120 × 90.
    static std::shared_ptr<KZRender> initPreviewlyWithType(
        int64_t type, const QString& name, CompositionRef composition);
    // Null here; the subclasses answer a preview renderer of their own type.
    static std::shared_ptr<KZRender> initPreviewlyWithName(const QString& name, CompositionRef composition);

    // The size the renderer was made for (120 × 90 for type 1).
    QSizeF szSize() const { return m_size; }
    int64_t enType() const { return m_type; }
    QString strName() const { return m_name; }
    // Whether snapshotCIImageAt sharpens; set for every type but 3.
    bool bSharpen() const { return m_sharpen; }
    void setBSharpen(bool sharpen) { m_sharpen = sharpen; }
    float dSharpeness() const { return m_sharpeness; }
    void setDSharpeness(float sharpeness) { m_sharpeness = sharpeness; }
    // The luminance-sharpening filter, made once; null only if the image layer lacks it.
    const std::shared_ptr<pf::image::Filter>& oFilter() const { return m_filter; }

    // The engine renderer: its inputs, outputs and pixel size.
    pf::composition::Renderer& renderer() { return *m_renderer; }
    const pf::composition::Renderer& renderer() const { return *m_renderer; }
    void setValue(const QString& inputKey, const QVariant& value) { m_renderer->setValue(inputKey, value); }
    QVariant valueForInputKey(const QString& inputKey) const { return m_renderer->valueForInputKey(inputKey); }
    QVariant valueForOutputKey(const QString& outputKey) const { return m_renderer->valueForOutputKey(outputKey); }

    // The frame at the time, never sharpened; null when it could not be drawn.
    QImage snapshotNSImageAt(float time);
    // The frame at the time over (0, 0, pixel size), sharpened when bSharpen is set and cut
    // back to the frame (sharpening reaches a little past it); null when it could not be drawn.
    virtual pf::image::Image snapshotCIImageAt(float time);

protected:
    template <class T>
    static std::shared_ptr<T> make(const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
    {
        Setup setup = prepare(size, type, name, std::move(composition));
        if (!setup.renderer)
            return nullptr;
        return std::make_shared<T>(Passkey(), std::move(setup));
    }
    // "Time" set, then one render at composition time 0.
    bool renderAt(float time);
    // An input set to the picture, or removed for a null picture.
    void setImageInput(const QString& inputKey, const pf::image::Image& image);

private:
    static Setup prepare(const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);

    QSizeF m_size;
    int64_t m_type;
    QString m_name;
    bool m_sharpen;
    float m_sharpeness = kDefaultSharpeness;
    std::shared_ptr<pf::image::Filter> m_filter;
    std::unique_ptr<pf::composition::Renderer> m_renderer;
};

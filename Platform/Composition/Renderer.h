// An offscreen renderer of one composition at a fixed pixel size. Inputs are kept as given,
// the way published ports keep their values, until set again; a render reads them, draws one
// frame and sets the outputs. One thread drives a renderer at a time; renderers made from the
// same composition share nothing mutable.
//
// Input values are QVariants: an invalid QVariant is "no value", a QVariant holding nullptr is
// the null object (a placeholder in a list), numbers, strings, colours, QVariantList,
// QVariantMap and pf::image::Image.
#pragma once

#include "Composition/Composition.h"
#include "ImageFilter/Image.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace pf::composition {

class Program;

class Renderer {
public:
    // Null without a composition, for a size under 1 × 1 or over 8192 on a side, or when the
    // composition's renderer cannot be made.
    static std::unique_ptr<Renderer> create(const QSize& pixelSize, std::shared_ptr<const Composition> composition);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    QSize size() const { return m_size; }
    const std::shared_ptr<const Composition>& composition() const { return m_composition; }

    // An invalid value removes the input.
    void setValue(const QString& inputKey, const QVariant& value);
    QVariant valueForInputKey(const QString& inputKey) const;
    const QVariantMap& inputs() const { return m_inputs; }
    QVariant valueForOutputKey(const QString& outputKey) const;

    // Draws one frame at the composition time (the built-in renderers animate by their "Time"
    // input and add this time to it). False when the frame could not be drawn.
    bool renderAtTime(double time, const QVariantMap& arguments = {});

    // The last frame drawn (clear before the first render). The QImage shares its pixels until
    // either side writes; the image holds its own reference.
    QImage snapshotQImage() const { return m_frame; }
    pf::image::Image snapshotImage() const;

private:
    void forgetPicturesNotAmongInputs();

    Renderer(const QSize& size, std::shared_ptr<const Composition> composition, std::unique_ptr<Program> program);

    QSize m_size;
    std::shared_ptr<const Composition> m_composition;
    std::unique_ptr<Program> m_program;
    QVariantMap m_inputs;
    QVariantMap m_outputs;
    QImage m_frame;
    // Input pictures drawn to pixels, by recipe, kept while they stay among the inputs.
    QHash<const void*, QImage> m_pictures;
};

} // namespace pf::composition

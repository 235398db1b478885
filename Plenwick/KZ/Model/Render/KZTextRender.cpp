/*
 * Turns the properties of a text into inputs of a composition, while KZRender does the drawing.
 * The factories all lead to the first one, which alone calls make; the preview ones pass
 * previewSize(), and those without a type pass kTypeText.
 */
#include "KZ/Model/Render/KZTextRender.h"

KZTextRender::KZTextRender(Passkey key, Setup setup)
    : KZRender(key, std::move(setup))
{
}

KZTextRender::~KZTextRender() = default;

std::shared_ptr<KZTextRender> KZTextRender::initWithSize(
    const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    return make<KZTextRender>(size, type, name, std::move(composition));
}

std::shared_ptr<KZTextRender> KZTextRender::initWithSize(
    const QSizeF& size, const QString& name, CompositionRef composition)
{
    return initWithSize(size, kTypeText, name, std::move(composition));
}

std::shared_ptr<KZTextRender> KZTextRender::initPreviewlyWithType(
    int64_t type, const QString& name, CompositionRef composition)
{
    return initWithSize(previewSize(), type, name, std::move(composition));
}

std::shared_ptr<KZTextRender> KZTextRender::initPreviewlyWithName(const QString& name, CompositionRef composition)
{
    return initPreviewlyWithType(kTypeText, name, std::move(composition));
}

void KZTextRender::updateContent(const QString& content)
{
    // The test is isNull, not isEmpty: an empty but non-null string is still set as the content.
    setValue(kRenderKeyContent, content.isNull() ? QVariant() : QVariant(content));
}

void KZTextRender::updateFontName(const QString& fontName)
{
    setValue(kRenderKeyFontName, fontName.isNull() ? QVariant() : QVariant(fontName));
}

void KZTextRender::updateFontColor(const QColor& color)
{
    // A default QColor is invalid and removes the input, whereas a fully transparent colour is
    // valid and is set.
    setValue(kRenderKeyFontColor, color.isValid() ? QVariant::fromValue(color) : QVariant());
}

void KZTextRender::updateFontSize(double size)
{
    // Numbers have no absent form here: 0 is set like any other size, and the same holds for the
    // moves and the position.
    setValue(kRenderKeyFontSize, size);
}

void KZTextRender::updateMoveIn(double moveIn)
{
    setValue(kRenderKeyMoveIn, moveIn);
}

void KZTextRender::updateMoveOut(double moveOut)
{
    setValue(kRenderKeyMoveOut, moveOut);
}

void KZTextRender::updateX(double x)
{
    setValue(kRenderKeyX, x);
}

void KZTextRender::updateY(double y)
{
    setValue(kRenderKeyY, y);
}

void KZTextRender::clear()
{
    // A new setter needs its key in this list, or its value outlives clear().
    for (const QString& key : { kRenderKeyTime, kRenderKeyContent, kRenderKeyFontName, kRenderKeyFontSize,
             kRenderKeyFontColor, kRenderKeyMoveIn, kRenderKeyMoveOut, kRenderKeyX, kRenderKeyY })
        setValue(key, QVariant());
}

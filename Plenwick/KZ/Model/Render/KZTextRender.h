// A text effect's renderer (type 3, never sharpened): the text, its font and colour, its
// entrance and exit and its position go in as the composition's inputs.
#pragma once

#include "KZ/Model/Render/KZRender.h"

#include <QColor>

class KZTextRender : public KZRender {
public:
    KZTextRender(Passkey, Setup setup);
    ~KZTextRender() override;

    static std::shared_ptr<KZTextRender> initWithSize(
        const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTextRender> initWithSize(
        const QSizeF& size, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTextRender> initPreviewlyWithType(
        int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTextRender> initPreviewlyWithName(const QString& name, CompositionRef composition);

    // A null string or an invalid colour removes the input.
    void updateContent(const QString& content);
    void updateFontName(const QString& fontName);
    void updateFontColor(const QColor& color);
    void updateFontSize(double size);
    void updateMoveIn(double moveIn);
    void updateMoveOut(double moveOut);
    void updateX(double x);
    void updateY(double y);
    // Removes "Time" and every text input.
    void clear();
};

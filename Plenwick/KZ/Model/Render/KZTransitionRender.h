// A transition's renderer (type 2, or whatever type its maker gives): the outgoing picture A,
// the incoming picture B and the background go in; "Time" is the progress from A (0) to B (1).
#pragma once

#include "KZ/Model/Render/KZRender.h"

class KZTransitionRender : public KZRender {
public:
    KZTransitionRender(Passkey, Setup setup);
    ~KZTransitionRender() override;

    static std::shared_ptr<KZTransitionRender> initWithSize(
        const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTransitionRender> initWithSize(
        const QSizeF& size, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTransitionRender> initPreviewlyWithType(
        int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZTransitionRender> initPreviewlyWithName(const QString& name, CompositionRef composition);

    // A null picture removes the input and clears the flag.
    void updateImageA(const pf::image::Image& image);
    void updateImageB(const pf::image::Image& image);
    bool bHasImageA() const { return m_hasImageA; }
    bool bHasImageB() const { return m_hasImageB; }
    void updateBackground(const pf::image::Image& background);
    bool hasBackground() const;
    // Background and both pictures removed.
    void clear();

private:
    bool m_hasImageA = false;
    bool m_hasImageB = false;
};

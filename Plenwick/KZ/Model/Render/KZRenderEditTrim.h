// The trim of a video on a slideshow timeline: the stretch of the source shown (times in
// seconds), the volume of its sound and whether it plays solo over ducked music.
#pragma once

#include "KZ/Model/Render/TrimlineSelectionProtocol.h"

#include "Core/Object.h"

#include <memory>

class KZRenderEditTrim : public pf::Object, public TrimlineSelectionProtocol {
    PF_OBJECT_NO_KEYS(KZRenderEditTrim, pf::Object)

public:
    KZRenderEditTrim() = default;

    // The whole video of that length at full volume, solo; nil for a length of exactly 0.
    static std::shared_ptr<KZRenderEditTrim> editTrimOf(float duration);
    // Two trims are alike when both are absent or they are equal.
    static bool isEqualTrim(
        const std::shared_ptr<const KZRenderEditTrim>& lhs, const std::shared_ptr<const KZRenderEditTrim>& rhs);

    // The whole video again; the duration stays.
    void reset();
    // Takes all five fields of the other record as they are; none resets.
    void keepTheSame(const std::shared_ptr<const KZRenderEditTrim>& other);
    std::shared_ptr<KZRenderEditTrim> copy() const;
    // Same object, or a trim record with exactly equal fields.
    bool isEqual(const pf::ObjectRef& other) const;
    // "<class>  -  Min:<start>  -  Max:<end>", one decimal each.
    QString description() const;

    float dDuration() const { return m_dDuration; }
    float dTrimMin() const { return m_dTrimMin; }
    float dTrimMax() const { return m_dTrimMax; }
    float dVolume() const { return m_dVolume; }
    bool bSolo() const { return m_bSolo; }
    void setDDuration(float duration) { m_dDuration = duration; }
    void setBSolo(bool solo) { m_bSolo = solo; }
    // The ends keep at least a second between them wherever the video is that long, each
    // bounded by the other's current value: the order of two edits matters.
    void setDTrimMin(float start);
    void setDTrimMax(float end);
    // Not below 0; a NaN gives 0.
    void setDVolume(float volume);

    // The length the video takes on the timeline.
    float trimedDuraton() const;
    // The source time shown that far into the stretch, within the video.
    float mappedTime(float time) const;

    // 0 for a video of no length, where the ratios mean nothing.
    float trimRatioMin() const override;
    float trimRatioMax() const override;
    void updateTrimRatioMin(float ratio) override;
    void updateTrimRatioMax(float ratio) override;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    float m_dDuration = 0;
    float m_dTrimMin = 0;
    float m_dTrimMax = 0;
    float m_dVolume = 1;
    bool m_bSolo = true;
};

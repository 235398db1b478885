// What a slideshow segment keeps of its style: the composition name, the thumbnail and the
// style's timing constants. The record carries its own copy, so a saved project keeps its
// timing when the library changes; the composition itself is found again by name. Segments
// share records rather than copy them.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class KZSlideshowInfo : public pf::Object {
    PF_OBJECT(KZSlideshowInfo, pf::Object)

public:
    KZSlideshowInfo();
    ~KZSlideshowInfo() override;

    // A record from a style's info dictionary (as the library pool makes it); nil unless its
    // "QuartzType" is exactly "QuartzTypeSlideshow". Missing keys read 0 or NO.
    static std::shared_ptr<KZSlideshowInfo> slideshowInfoOf(const pf::ValueDictionary& info);
    static std::shared_ptr<KZSlideshowInfo> slideshowInfoOf(const std::optional<pf::ValueDictionary>& info);

    QString strName() const;
    void setStrName(QString name);
    QImage imgThumb() const;
    void setImgThumb(QImage thumb);
    int64_t iBestCount() const;
    void setIBestCount(int64_t count);
    float dBestDuration() const;
    void setDBestDuration(float duration);
    bool bPreferBack() const;
    void setBPreferBack(bool prefer);
    bool bPreferBorder() const;
    void setBPreferBorder(bool prefer);
    float dDuration_T_S() const;
    void setDDuration_T_S(float duration);
    float dDuration_S() const;
    void setDDuration_S(float duration);
    float dDuration_T() const;
    void setDDuration_T(float duration);
    float dDuration_T_A() const;
    void setDDuration_T_A(float duration);
    float dDuration_T_A_2() const;
    void setDDuration_T_A_2(float duration);
    float dDuration_T_B() const;
    void setDDuration_T_B(float duration);
    float dDuration_T_B_2() const;
    void setDDuration_T_B_2(float duration);

    // Written and read in the order below; decoding sets the fields from the keys and nothing else.
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The archive keys, in archive order.
    static const QString kNSCodingName;
    static const QString kNSCodingThumb;
    static const QString kNSCodingBestCount;
    static const QString kNSCodingBestDuration;
    static const QString kNSCodingPreferBack;
    static const QString kNSCodingPreferBorder;
    static const QString kNSCodingDuration_T_S;
    static const QString kNSCodingDuration_S;
    static const QString kNSCodingDuration_T;
    static const QString kNSCodingDuration_T_A;
    static const QString kNSCodingDuration_T_A_2;
    static const QString kNSCodingDuration_T_B;
    static const QString kNSCodingDuration_T_B_2;

private:
    struct Fields {
        QString strName;
        QImage imgThumb;
        int64_t iBestCount = 0;
        float dBestDuration = 0;
        bool bPreferBack = false;
        bool bPreferBorder = false;
        float dDuration_T_S = 0;
        float dDuration_S = 0;
        float dDuration_T = 0;
        float dDuration_T_A = 0;
        float dDuration_T_A_2 = 0;
        float dDuration_T_B = 0;
        float dDuration_T_B_2 = 0;
    };
    Fields fields() const;

    mutable std::mutex m_lock;
    Fields m_fields;
};

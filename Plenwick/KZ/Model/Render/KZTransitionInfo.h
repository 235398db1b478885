// What a slideshow segment keeps of its transition into the next segment: the composition
// name, the thumbnail and the transition's usual length. Segments share records rather than
// copy them.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class KZTransitionInfo : public pf::Object {
    PF_OBJECT(KZTransitionInfo, pf::Object)

public:
    KZTransitionInfo();
    ~KZTransitionInfo() override;

    // A record from a transition's info dictionary (as the library pool makes it); nil unless
    // its "QuartzType" is exactly "QuartzTypeTransition". Missing keys read 0.
    static std::shared_ptr<KZTransitionInfo> transitionInfoOf(const pf::ValueDictionary& info);
    static std::shared_ptr<KZTransitionInfo> transitionInfoOf(const std::optional<pf::ValueDictionary>& info);

    QString strName() const;
    void setStrName(QString name);
    QImage imgThumb() const;
    void setImgThumb(QImage thumb);
    float dBestDuration() const;
    void setDBestDuration(float duration);

    // Written and read in the order below; decoding sets the fields from the keys and nothing else.
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The archive keys, in archive order.
    static const QString kNSCodingName;
    static const QString kNSCodingThumb;
    static const QString kNSCodingBestDuration;

private:
    struct Fields {
        QString strName;
        QImage imgThumb;
        float dBestDuration = 0;
    };
    Fields fields() const;

    mutable std::mutex m_lock;
    Fields m_fields;
};

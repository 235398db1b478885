/*
 * Scales a picture by one stored factor. The class registers a factory under its name; the factor
 * comes in through setAlpha() or setValue() and is applied whenever outputImage() is asked for.
 */
#include "Korrafin/Image/VEAlphaFilter.h"

#include <mutex>

namespace {
const QString kAlphaKey = QStringLiteral("alpha");
}

VEAlphaFilter::VEAlphaFilter() : Filter(QStringLiteral("VEAlphaFilter")) {}

VEAlphaFilter::~VEAlphaFilter() = default;

void VEAlphaFilter::initialize()
{
    static std::once_flag once;
    // Threads that arrive together wait here until the first has finished registering.
    std::call_once(once, [] {
        using namespace pf::image;
        Filter::registerFilterName(QStringLiteral("VEAlphaFilter"), [] { return VEAlphaFilter::filterWithName(); },
                                   Filter::Attributes{QStringLiteral("VEAlphaFilter"),
                                                      {kCategoryColorAdjustment, kCategoryVideo, kCategoryStillImage,
                                                       kCategoryInterlaced, kCategoryNonSquarePixels}});
    });
}

std::shared_ptr<VEAlphaFilter> VEAlphaFilter::filterWithName(const QString&)
{
    return std::make_shared<VEAlphaFilter>();
}

void VEAlphaFilter::setValue(const QString& key, const QVariant& value)
{
    if (key == kAlphaKey) {
        // A value that does not convert becomes 0, which makes the picture fully transparent.
        m_alpha = value.toFloat();
        return;
    }
    // Keys other than alpha belong to the base class, here and in value().
    Filter::setValue(key, value);
}

QVariant VEAlphaFilter::value(const QString& key) const
{
    if (key == kAlphaKey)
        return m_alpha;
    return Filter::value(key);
}

pf::image::Image VEAlphaFilter::outputImage() const
{
    return inputImage().multipliedByAlpha(m_alpha);
}

std::shared_ptr<pf::image::Filter> VEAlphaFilter::copy() const
{
    // The copy constructor takes the current alpha along.
    return std::make_shared<VEAlphaFilter>(*this);
}

/*
 * Runs an image through a list of filters in order, and can itself stand wherever a single filter
 * is expected. The registry only makes empty chains, so setFilters has to follow before a chain
 * changes anything.
 */
#include "Korrafin/Effect/ArrayFilter.h"

#include <mutex>

ArrayFilter::ArrayFilter() : Filter(QStringLiteral("ArrayFilter")) {}

ArrayFilter::~ArrayFilter() = default;

void ArrayFilter::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace pf::image;
        Filter::registerFilterName(QStringLiteral("ArrayFilter"), [] { return ArrayFilter::filterWithName(); },
                                   Filter::Attributes{QStringLiteral("Array Filter"),
                                                      {kCategoryColorAdjustment, kCategoryVideo, kCategoryStillImage,
                                                       kCategoryInterlaced, kCategoryNonSquarePixels}});
    });
}

std::shared_ptr<ArrayFilter> ArrayFilter::filterWithName(const QString&)
{
    return std::make_shared<ArrayFilter>();
}

pf::image::Image ArrayFilter::outputImage() const
{
    // With filters A and B and input x the result is B(A(x)); null entries are passed over.
    pf::image::Image image = inputImage();
    for (const auto& filter : m_filters) {
        if (!filter)
            continue;
        // each contained filter works on a private copy, so this chain stays reusable
        auto step = filter->copy();
        step->setInputImage(image);
        image = step->outputImage();
    }
    return image;
}

std::shared_ptr<pf::image::Filter> ArrayFilter::copy() const
{
    // The copy constructor copies only the pointers, so both chains share their filters until the
    // loop replaces each one. Null entries stay null and keep their place.
    auto other = std::make_shared<ArrayFilter>(*this);
    for (auto& filter : other->m_filters)
        if (filter)
            filter = filter->copy();
    return other;
}

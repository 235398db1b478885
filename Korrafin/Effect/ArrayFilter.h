// A filter that runs several filters one after the other, registered as "ArrayFilter".
#pragma once

#include "ImageFilter/Filter.h"

#include <memory>
#include <vector>

class ArrayFilter : public pf::image::Filter {
public:
    ArrayFilter();
    ~ArrayFilter() override;

    // Registers the name "ArrayFilter" once; later calls do nothing.
    static void initialize();
    // The registry's constructor: a new chain with no filters (the name is not looked at).
    static std::shared_ptr<ArrayFilter> filterWithName(const QString& name = QStringLiteral("ArrayFilter"));

    const std::vector<std::shared_ptr<pf::image::Filter>>& filters() const { return m_filters; }
    void setFilters(std::vector<std::shared_ptr<pf::image::Filter>> filters) { m_filters = std::move(filters); }

    // Each filter takes the previous result; with no filters, the input image.
    pf::image::Image outputImage() const override;
    // A deep copy: the copy gets its own copies of the contained filters.
    std::shared_ptr<pf::image::Filter> copy() const override;

private:
    std::vector<std::shared_ptr<pf::image::Filter>> m_filters;
};

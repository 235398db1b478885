/*
 * Adds the title colour and shadow to a text's format ranges and stores the result. The ranges are
 * sorted by start, then walked with next marking the end of the part already covered: uncovered
 * stretches get a new range, and overlaps go to the earlier range.
 */
#include "AppTheme/CustomWindowTitleCell.h"

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QTextCharFormat>

#include <algorithm>

namespace {

void restyle(QTextCharFormat& format)
{
    format.setForeground(QColor::fromRgbF(0.87f, 0.87f, 0.87f, 1.0f));
    format.setProperty(CustomWindowTitleCell::kShadowOffsetProperty, QPointF(0, 1));
    // The default shadow has no blur.
    format.setProperty(CustomWindowTitleCell::kShadowBlurRadiusProperty, 0.0);
    format.setProperty(CustomWindowTitleCell::kShadowColorProperty, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
}

} // namespace

void CustomWindowTitleCell::setAttributedStringValue(const QString& string, const Attributes& attributes)
{
    const int length = int(string.size());
    Attributes ranges = attributes;
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    Attributes styled;
    int next = 0;
    auto addGap = [&](int end) {
        if (end > next) {
            QTextLayout::FormatRange gap;
            gap.start = next;
            gap.length = end - next;
            restyle(gap.format);
            styled.append(gap);
        }
    };
    for (QTextLayout::FormatRange range : ranges) {
        // For a text of 10 with ranges 2 to 6 and 5 to 8, the second is cut to 6 to 8, and gaps 0
        // to 2 and 8 to 10 are added. Since next does not pass length, the bounds stay valid for
        // std::clamp.
        const int start = std::clamp(range.start, next, length);
        const int end = std::clamp(range.start + range.length, start, length);
        if (end <= start)
            continue;
        addGap(start);
        range.start = start;
        range.length = end - start;
        restyle(range.format);
        styled.append(range);
        next = end;
    }
    addGap(length);
    m_string = string;
    m_attributes = styled;
}

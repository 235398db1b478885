// What the slideshow segment tests share: style and transition info dictionaries as the library
// pool hands them out, photos and videos made from an info alone (no file), and segments of them.
#pragma once

#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace slideshowfixtures {

// The style's composition pace; the defaults are the worked example's.
struct StylePace {
    double tS = 1, tA = 2, t = 3, tB = 4, tB2 = 6, s = 5;
};

inline pf::ValueDictionary styleInfo(const QString& name = QStringLiteral("Grid"), StylePace pace = {},
    bool preferBorder = false, bool preferBack = true)
{
    return { { kQuartzTypeKey, kQuartzTypeValueSlideshow }, { kQuartzKeyName, name + ".qtz" },
        { kQuartzKeyIndex, name + "Index.qtz" }, { kQuartzKeyBestCount, 4 }, { kQuartzKeyBestDuration, 19.0 },
        { kQuartzKeyDecorationBorder, preferBorder }, { kQuartzKeyDecorationBack, preferBack },
        { kQuartzKeyDurationTS, pace.tS }, { kQuartzKeyDurationTA, pace.tA }, { kQuartzKeyDurationTA2, pace.tA },
        { kQuartzKeyDurationT, pace.t }, { kQuartzKeyDurationTB, pace.tB }, { kQuartzKeyDurationTB2, pace.tB2 },
        { kQuartzKeyDurationS, pace.s } };
}

inline pf::ValueDictionary transitionInfo(const QString& name = QStringLiteral("Fade"), double best = 2)
{
    return { { kQuartzTypeKey, kQuartzTypeValueTransition }, { kQuartzKeyName, name + ".qtz" },
        { kQuartzKeyBestDuration, best } };
}

// A photo whose resource has the hash ID given (digits only), made without a file.
inline std::shared_ptr<KZRenderItem> photo(const QString& hash, const QImage& thumb = {})
{
    pf::ValueDictionary info { { KZResourceItem::kInfoResolution, QSizeF(640, 480) } };
    if (!thumb.isNull())
        info[KZResourceItem::kInfoThumbnail] = thumb;
    return KZRenderItem::renderItemOf(
        KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI") + hash, hash, info));
}

// A video of that length, kept whole.
inline std::shared_ptr<KZRenderItem> clip(const QString& hash, float seconds, const QImage& thumb = {})
{
    pf::ValueDictionary info { { KZResourceItem::kInfoResolution, QSizeF(64, 48) },
        { KZResourceItem::kInfoDuration, seconds } };
    if (!thumb.isNull())
        info[KZResourceItem::kInfoThumbnail] = thumb;
    return KZRenderItem::renderItemOf(
        KZResourceItem::initWithType(KZResourceVideo, QStringLiteral("TV") + hash, hash, info));
}

// Photos by hash ID, in order.
inline KZSlideshowItem::RenderItems photos(const QStringList& hashes)
{
    KZSlideshowItem::RenderItems items;
    for (const QString& hash : hashes)
        items.push_back(photo(hash));
    return items;
}

// A segment of the worked example: display 4, animate 3, transition 2, ending with its transition.
inline std::shared_ptr<KZSlideshowItem> segmentOf(
    const KZSlideshowItem::RenderItems& items, const pf::ValueDictionary& style = styleInfo())
{
    auto segment = KZSlideshowItem::slideshowItemOf(QStringLiteral("1234567"), style, transitionInfo());
    EXPECT_TRUE(segment);
    if (!segment)
        return nullptr;
    segment->add(items);
    segment->makeRenderItemsClean();
    segment->setBHasTransition(true);
    return segment;
}

// n still photos with hash IDs 101, 102, ...
inline std::shared_ptr<KZSlideshowItem> stillSegment(int n)
{
    QStringList hashes;
    for (int i = 0; i < n; ++i)
        hashes << QString::number(101 + i);
    return segmentOf(photos(hashes));
}

using testsupport::archived;

} // namespace slideshowfixtures

// The keys and fixed texts of the composition libraries' property lists.
#pragma once

#include <QString>

// Gives the library scan and the readers of an info dictionary one spelling for each entry, so
// that a key written in a property list and a key looked up in code cannot drift apart. A changed
// text here no longer finds the entry in existing lists.
inline const QString kQuartzTypeKey = QStringLiteral("QuartzType");
inline const QString kQuartzTypeValueSlideshow = QStringLiteral("QuartzTypeSlideshow");
inline const QString kQuartzTypeValueTransition = QStringLiteral("QuartzTypeTransition");
inline const QString kQuartzTypeValueText = QStringLiteral("QuartzTypeText");

// The scan skips a list without this entry or the thumbnail entry.
inline const QString kQuartzKeyName = QStringLiteral("QuartzName");
// Optional: without it the item is still made, with no index composition.
inline const QString kQuartzKeyIndex = QStringLiteral("QuartzIndex");
inline const QString kQuartzKeyThumbName = QStringLiteral("ThumbnailName");
inline const QString kQuartzKeyBestCount = QStringLiteral("BestCount");
inline const QString kQuartzKeyBestDuration = QStringLiteral("BestDuration");
inline const QString kQuartzKeyDecorationBack = QStringLiteral("DecorationBack");
inline const QString kQuartzKeyDecorationBorder = QStringLiteral("DecorationBorder");
inline const QString kQuartzKeyDurationTS = QStringLiteral("Duration_T_S");
inline const QString kQuartzKeyDurationS = QStringLiteral("Duration_S");
// A slideshow list needs a value above 0 here, or the scan skips it; the other pool types are not
// tested for it.
inline const QString kQuartzKeyDurationT = QStringLiteral("Duration_T");
inline const QString kQuartzKeyDurationTA = QStringLiteral("Duration_T_A");
inline const QString kQuartzKeyDurationTA2 = QStringLiteral("Duration_T_A_2");
inline const QString kQuartzKeyDurationTB = QStringLiteral("Duration_T_B");
inline const QString kQuartzKeyDurationTB2 = QStringLiteral("Duration_T_B_2");
inline const QString kQuartzKeyRenderingWidth = QStringLiteral("RenderingWidth");
inline const QString kQuartzKeyRenderingHeight = QStringLiteral("RenderingHeight");

// The extension of a composition's property list, compared in exact case.
inline const QString kPlistFileType = QStringLiteral("plist");

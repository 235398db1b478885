// The text subtitle as the movie image and the older effect stream draw it.
#pragma once

#include "Korrafin/Movie/LMShadow.h"

#include "ImageFilter/Image.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

// The text wrapped to the width of `area` and centred, as a picture of its own size (bottom-left
// space, from the origin) at most `maxHeight` tall, cut below: the blurred shadow under the text
// and, when `background` is valid, a box of that colour and corner radius under both. Null when
// the text takes no room.
pf::image::Image lm_subtitle_text_image(const QString& text, const QFont& font, const QColor& color,
    const std::optional<LMShadow>& shadow, const QSizeF& area, double maxHeight, const QColor& background = QColor(),
    double backgroundRadius = 0);

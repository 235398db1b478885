/*
 * Gives the doubles their key tables, the title's length, and drawing that can be checked by
 * colour. Each key table extends the one of its base class and binds the same key names that
 * allCoderKeys lists. The drawing doubles record a call before they look for a painter, so a call
 * that paints nothing still leaves a trace.
 */
#include "AuthoringDoubles.h"

#include "Core/GraphicsContext.h"

PF_REGISTER_CLASS(ChapterDouble)
PF_REGISTER_CLASS(TitleDouble)
PF_REGISTER_CLASS(TextSourceDouble)

const pf::KeyTable& ChapterDouble::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<ChapterDouble>(Super::staticKeyTable())
                                          .field("titles", &ChapterDouble::leadingElements)
                                          .field("duration", &ChapterDouble::seconds)
                                          .build();
    return table;
}

const pf::KeyTable& TitleDouble::staticKeyTable()
{
    // streamSeconds has no key here or in allCoderKeys.
    static const pf::KeyTable table = pf::KeyTableBuilder<TitleDouble>(Super::staticKeyTable())
                                          .field("chapters", &TitleDouble::chapterList)
                                          .field("warning", &TitleDouble::warning)
                                          .build();
    return table;
}

double TitleDouble::duration() const
{
    // Zero counts as a set length: 0 gives 0, while -1 with chapters of 10 and 20 seconds gives
    // 30.
    if (streamSeconds >= 0)
        return streamSeconds;
    double sum = 0;
    // Entries that are null or not a DVDChapterVideo fail the cast and add nothing.
    for (const auto& c : chapterList)
        if (auto* chapter = dynamic_cast<DVDChapterVideo*>(c.get()))
            sum += chapter->duration();
    return sum;
}

void TitleResourceDouble::item(const pf::ObjectRef& element, int64_t, QPainter* context)
{
    ++fills;
    lastElement = element;
    if (context && context->device())
        context->fillRect(QRect(0, 0, context->device()->width(), context->device()->height()), fill);
}

const pf::KeyTable& TextSourceDouble::staticKeyTable()
{
    static const pf::KeyTable table =
        pf::KeyTableBuilder<TextSourceDouble>(Super::staticKeyTable()).field("text", &TextSourceDouble::text).build();
    return table;
}

QImage TextSourceDouble::textSourceImage()
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::yellow);
    return image;
}

void DrawerDouble::drawInRect(const QRectF& rect, int64_t atTime)
{
    // The overload without a time passes 0, so -1 still means never drawn.
    lastTime = atTime;
    if (QPainter* p = pf::GraphicsContext::current())
        p->fillRect(rect, fill);
}

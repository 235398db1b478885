// Stand-ins for what the application hands to the authoring library: titles, chapters, a
// title resource, a text source and a background drawer. They archive like the real ones.
#pragma once

#include "DVDLibrary/DLCodingObject.h"
#include "DVDLibrary/DLCustomDrawer.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDMenuTextResource.h"
#include "DVDLibrary/DVDTitleResource.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

class ChapterDouble : public DLCodingObject, public DVDChapterVideo {
    PF_OBJECT(ChapterDouble, DLCodingObject)

public:
    QStringList allCoderKeys() const override { return {QStringLiteral("titles"), QStringLiteral("duration")}; }
    std::vector<pf::ObjectRef> titles() const override { return leadingElements; }
    double duration() const override { return seconds; }

    std::vector<pf::ObjectRef> leadingElements;
    double seconds = 0;
};

class TitleDouble : public DLCodingObject, public DVDTitleVideo {
    PF_OBJECT(TitleDouble, DLCodingObject)

public:
    QStringList allCoderKeys() const override { return {QStringLiteral("chapters"), QStringLiteral("warning")}; }
    bool isWarningVideo() const override { return warning; }
    std::vector<pf::ObjectRef> chapters() const override { return chapterList; }
    double duration() const override;

    std::vector<pf::ObjectRef> chapterList;
    bool warning = false;
    // The length of the title's stream; the sum of its chapters when negative.
    double streamSeconds = -1;
};

// A title made of plain video, drawing a solid colour into the element it feeds.
class TitleResourceDouble : public pf::Object, public DVDTitleResource {
    PF_OBJECT_NO_KEYS(TitleResourceDouble, pf::Object)

public:
    std::vector<pf::ObjectRef> tqmovies() const override { return {}; }
    bool useVideoFrame() const override { return true; }
    void item(const pf::ObjectRef& element, int64_t time, QPainter* context) override;
    void setExportMovie(bool) override {}
    void setCurrentTime(int64_t) override {}
    void flushOperation() override {}
    void setVideoSize(const QSizeF& size) override { videoSize = size; }

    QColor fill = Qt::red;
    QSizeF videoSize;
    int fills = 0;
    pf::ObjectRef lastElement;
};

class TextSourceDouble : public DLCodingObject, public DVDMenuTextResource {
    PF_OBJECT(TextSourceDouble, DLCodingObject)

public:
    QStringList allCoderKeys() const override { return {QStringLiteral("text")}; }
    QImage textSourceImage() override;
    void setMenuItem(const pf::ObjectRef& item) override { owner = item; }
    pf::ObjectRef copyTextSource() const override { return DLCodingObject::copy(); }

    QString text;
    std::weak_ptr<pf::Object> owner;
};

// Fills the rectangle with one colour, so tests can see where the background went.
class DrawerDouble : public pf::Object, public DLCustomDrawer {
    PF_OBJECT_NO_KEYS(DrawerDouble, pf::Object)

public:
    void drawInRect(const QRectF& rect) override { drawInRect(rect, 0); }
    void drawInRect(const QRectF& rect, int64_t atTime) override;

    QColor fill = Qt::blue;
    int64_t lastTime = -1;
};

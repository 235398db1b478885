// The disc-structure list's row views: one per menu page, title and clip (or chapter). The model
// object owns its row; the row points back at it weakly. Rows work in their own lower-left
// coordinates (y up), as the list's drawing rules are written; the widget that shows a row is
// made on first use and lives in the list, which deletes it with itself.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <mutex>

class DVDPageData;
class DVDTitleData;
class MediaData;
class ListEditViewController;
class ListTableView;
class QMouseEvent;
class QPainter;
class QWidget;

class ListRowViewBase : public pf::Object {
public:
    ~ListRowViewBase() override;

    // The row's widget, made on first use (main thread only).
    QWidget* widget();
    bool hasWidget() const { return !m_widget.isNull(); }

    // The frame in the list's flipped coordinates (y down), and the bounds (0, 0, w, h).
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    QRectF bounds() const;

    // The part of the row that belongs to the entry, in the row's own lower-left coordinates,
    // and the same part in the list's coordinates (the list hit-tests rows with it).
    virtual QRectF contentRect() const { return bounds(); }
    virtual QRectF contentFrame() const { return frame(); }

    // Draws the row into the current drawing context (lower-left coordinates).
    virtual void drawRect(const QRectF& dirty) = 0;
    // Selects the entry, takes the drag picture and hands the press to the list.
    virtual void mouseDown(QMouseEvent* event) = 0;
    // The row as it looks now, subviews included, at 70 % opacity, given to the list.
    void setDraggedImage();
    void setNeedsDisplay();

    static std::shared_ptr<ListEditViewController> controller();
    ListTableView* listTableView() const;

    // A rectangle of the row's lower-left coordinates in its widget's (top-down) ones.
    QRectF toWidget(const QRectF& rect) const;

protected:
    ListRowViewBase();
    // Subviews (text fields, buttons) are made here, once the widget exists.
    virtual void initWithFrame() { }
    QLabel* makeTextField(bool selectable);
    void placeSubview(QWidget* subview, const QRectF& rect) const;

private:
    QPointer<QWidget> m_widget;
    QRectF m_frame;
};

// A row's weak back reference to its model object.
template <class Model> class ListRowView : public ListRowViewBase {
public:
    std::shared_ptr<Model> model() const
    {
        std::lock_guard lock(m_lock);
        return m_model.lock();
    }
    void setModel(const std::shared_ptr<Model>& model)
    {
        std::lock_guard lock(m_lock);
        m_model = model;
    }

private:
    mutable std::mutex m_lock;
    std::weak_ptr<Model> m_model;
};

#include "View/ListEditView/ListHoverButtons.h"

class MediaDataView : public ListRowView<MediaData> {
    PF_OBJECT_NO_KEYS(MediaDataView, pf::Object)

public:
    MediaDataView();
    ~MediaDataView() override;

    std::shared_ptr<MediaData> media() const { return model(); }
    void setMedia(const std::shared_ptr<MediaData>& media) { setModel(media); }

    QRectF contentRect() const override;
    QRectF contentFrame() const override;
    QRectF imageRect() const;
    QRectF nameRect() const;
    QRectF timeRect() const;
    QRectF mergeInfoRect() const;
    QRectF clipMarkEditRect() const;
    QRectF videoEditBtnRect() const;

    // YES exactly when the media has no chapters.
    bool canDoVideoEdit() const;
    // Creates the buttons once, re-frames and refills everything.
    void initAllMediaControls();
    // Recomputes the duration texts (and the title row's, for a media without chapters).
    void updateMediaTimeAfterVideoEdit();

    void drawRect(const QRectF& dirty) override;
    void drawSelected();
    void drawImage();
    void mouseDown(QMouseEvent* event) override;

    QLabel* mediaName() const { return m_mediaName; }
    QLabel* mediaTime() const { return m_mediaTime; }
    QLabel* mergeInfo() const { return m_mergeInfo; }
    ClipMarkEditView* clipMarkEditView() const { return m_clipMarkEditView; }
    VideoEditBtnView* videoEditBtnView() const { return m_videoEditBtnView; }

protected:
    void initWithFrame() override;

private:
    QPointer<QLabel> m_mediaName;
    QPointer<QLabel> m_mediaTime;
    QPointer<QLabel> m_mergeInfo;
    QPointer<ClipMarkEditView> m_clipMarkEditView;
    QPointer<VideoEditBtnView> m_videoEditBtnView;
};

class TitleDataView : public ListRowView<DVDTitleData> {
    PF_OBJECT_NO_KEYS(TitleDataView, pf::Object)

public:
    TitleDataView();
    ~TitleDataView() override;

    std::shared_ptr<DVDTitleData> title() const { return model(); }
    void setTitle(const std::shared_ptr<DVDTitleData>& title) { setModel(title); }

    QRectF contentRect() const override;
    QRectF contentFrame() const override;
    QRectF imageRect() const;
    QRectF nameRect() const;
    QRectF chapterRect() const;
    QRectF timeRect() const;

    // Re-frames and refills the three text fields.
    void initAllTitleControls();
    void flushTitleAllTimeAfterVideoEdit();
    // The title's total duration as "hh:mm:ss".
    QString totalTimeInTitle() const;

    void drawRect(const QRectF& dirty) override;
    void drawBackground();
    void drawSelected();
    void drawImage();
    void mouseDown(QMouseEvent* event) override;

    QLabel* titleName() const { return m_titleName; }
    QLabel* titleChapter() const { return m_titleChapter; }
    QLabel* titleTime() const { return m_titleTime; }

protected:
    void initWithFrame() override;

private:
    QImage m_image;
    QPointer<QLabel> m_titleName;
    QPointer<QLabel> m_titleChapter;
    QPointer<QLabel> m_titleTime;
};

class DVDPageDataView : public ListRowView<DVDPageData> {
    PF_OBJECT_NO_KEYS(DVDPageDataView, pf::Object)

public:
    DVDPageDataView();
    ~DVDPageDataView() override;

    std::shared_ptr<DVDPageData> page() const { return model(); }
    void setPage(const std::shared_ptr<DVDPageData>& page) { setModel(page); }

    QRectF imageRect() const;
    QRectF pageNameRect() const;
    QRectF titleCountsRect() const;

    // The page row has no subviews: its texts are drawn each time.
    void initAllPageControls();

    void drawRect(const QRectF& dirty) override;
    void drawBackground();
    void drawSelected();
    void drawImage();
    void drawPageNumAndTitleCounts();
    void mouseDown(QMouseEvent* event) override;

private:
    QImage m_image;
};

// The list pane's view of the project: every menu page, under it its titles, under each title
// its clips and under a merged clip its chapters, as stacked row views joined by dashed lines.
// Every reload renames every entry from its position, then tells the list pane that the list
// changed. The view is flipped (y down); rows start at y = 10, each in a slot 15 points taller
// than the row.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class DVDPageData;
class DVDTitleData;
class ListEditViewController;
class MediaData;

class ListTableView : public QWidget {
public:
    static constexpr double kTopMargin = 10;
    static constexpr double kSlotGap = 15;
    static constexpr double kPageRowHeight = 40;
    static constexpr double kTitleRowHeight = 35;
    static constexpr double kMediaRowHeight = 60;

    explicit ListTableView(QWidget* parent = nullptr);
    ~ListTableView() override;

    // Prepares the view once: file drops accepted, state reset.
    void awakeFromNib();
    void reRegisterDraggedTypes();
    void unregisterDraggedTypes();
    void resetStatus();

    std::vector<std::shared_ptr<DVDPageData>> pageArray() const;
    static std::shared_ptr<ListEditViewController> controller();

    double heightOfMediaData(const std::shared_ptr<MediaData>& media) const;
    double heightOfTitleData(const std::shared_ptr<DVDTitleData>& title) const;
    double heightOfPage(const std::shared_ptr<DVDPageData>& page) const;
    // Sizes the view to its content, at least as high as the scroll view showing it.
    void updateTableFrame();
    // Creates missing row views and names every entry from its position.
    void flushAllItemView();
    static QString p_nameStringWithIn23Length(const QString& name);
    void flushView(QWidget* view, double originY);
    // Rebuilds the whole list from the model, then sends listSourceHasChanged.
    void reloadView();
    // Removal: the model changes and rows leave the list; callers reload, except when a
    // project closes. With isOnlyMove set a clip is only taken out, keeping its section.
    void removeSelectedMedia(const std::shared_ptr<MediaData>& media);
    // The clip's section leaves its source; the source's other sections spread over the time.
    void removeMediaSectionInMedia(const std::shared_ptr<MediaData>& media);
    void removeSelectedTitle(const std::shared_ptr<DVDTitleData>& title);
    void removeSelectedTitleWhenMovePlace(const std::shared_ptr<DVDTitleData>& title);
    // The project never stays without a page: a new empty one replaces the last.
    void removeSelectedPage(const std::shared_ptr<DVDPageData>& page);
    void removePage(const std::shared_ptr<DVDPageData>& page);
    void removeSelectedPageWhenMovePlace(const std::shared_ptr<DVDPageData>& page);
    // Empties the list of the closing project (no page is left), then reloads.
    void removeAllWhenCloseProject();

    double maxHeightOfFrame() const { return m_maxHeightOfFrame; }

    // Drag state, kept for the row dragging and file drops.
    bool isClickWndBtn() const { return m_isClickWndBtn; }
    void setIsClickWndBtn(bool value) { m_isClickWndBtn = value; }
    bool isOnlyMove() const { return m_isOnlyMove; }
    bool donotRemoveOld() const { return m_donotRemoveOld; }
    void setDonotRemoveOld(bool value) { m_donotRemoveOld = value; }
    void setIsOnlyMove(bool value) { m_isOnlyMove = value; }
    int insertOrMerge() const { return m_insertOrMerge; }
    void setInsertOrMerge(int value) { m_insertOrMerge = value; }
    int insertedType() const { return m_insertedType; }
    void setInsertedType(int value) { m_insertedType = value; }
    uint64_t dragToType() const { return m_dragToType; }
    void setDragToType(uint64_t value) { m_dragToType = value; }
    QImage mouseDraggedImage() const { return m_mouseDraggedImage; }
    void setMouseDraggedImage(const QImage& image) { m_mouseDraggedImage = image; }

    // A press handed on by a row; dragging rows is not done here yet.
    void mouseDown(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void removeRowsOfTitle(const std::shared_ptr<DVDTitleData>& title);
    void currentPageGone(const std::shared_ptr<DVDPageData>& page);
    void drawDashed(QPainter& painter) const;
    void drawDashLineWithPoint(QPainter& painter, const QPointF& point, const QPointF& other) const;

    double m_maxHeightOfFrame = 0;
    bool m_isClickWndBtn = false;
    bool m_isOnlyMove = false;
    bool m_donotRemoveOld = false;
    int m_insertOrMerge = 0;
    int m_insertedType = 0;
    uint64_t m_dragToType = 0;
    QWidget* m_lineView = nullptr;
    QImage m_mouseDraggedImage;
};

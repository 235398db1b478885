// The list pane's view of the project: every menu page, under it its titles, under each title
// its clips and under a merged clip its chapters, as stacked row views joined by dashed lines.
// Every reload renames every entry from its position, then tells the list pane that the list
// changed. The view is flipped (y down); rows start at y = 10, each in a slot 15 points taller
// than the row.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class DVDPageData;
class DVDTitleData;
class InsertLineView;
class ListEditViewController;
class ListRowViewBase;
class MediaData;
class QDrag;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;
class QMouseEvent;

// The entry an insert goes after: a page, a title, a media or chapter, or the string
// "FirstPage" for the place before the first page.
using ListInsertAnchor = std::variant<std::monostate, QString, std::shared_ptr<DVDPageData>,
    std::shared_ptr<DVDTitleData>, std::shared_ptr<MediaData>>;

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

    ListInsertAnchor insertUnderData() const { return m_insertUnderData; }
    void setInsertUnderData(const ListInsertAnchor& value) { m_insertUnderData = value; }
    std::shared_ptr<MediaData> mergeMedia() const { return m_mergeMedia; }
    void setMergeMedia(const std::shared_ptr<MediaData>& value) { m_mergeMedia = value; }
    std::shared_ptr<DVDPageData> dragToPage() const { return m_dragToPage.lock(); }
    void setDragToPage(const std::shared_ptr<DVDPageData>& value) { m_dragToPage = value; }
    std::shared_ptr<DVDTitleData> dragToTitle() const { return m_dragToTitle.lock(); }
    void setDragToTitle(const std::shared_ptr<DVDTitleData>& value) { m_dragToTitle = value; }
    std::shared_ptr<MediaData> dragToMedia() const { return m_dragToMedia.lock(); }
    void setDragToMedia(const std::shared_ptr<MediaData>& value) { m_dragToMedia = value; }
    std::shared_ptr<MediaData> dragToSubMedia() const { return m_dragToSubMedia.lock(); }
    void setDragToSubMedia(const std::shared_ptr<MediaData>& value) { m_dragToSubMedia = value; }
    InsertLineView* lineView() const;

    // Row dragging (ListTableViewDragging.cpp). A press handed on by a row:
    // starts a drag session once the mouse moves with the button down.
    void mouseDown(QMouseEvent* event);
    bool isMouseClickHittedSubView(const QPointF& point) const;
    // The pointer moved to a point in list coordinates: target, marker and cursor anew.
    void draggingMovedToPoint(const QPointF& point);
    // Carries out the drop at a point in list coordinates: delete outside the scroll view,
    // else move or merge at the current target; always reloads.
    void doOwnDragEndedAt(const QPointF& point);
    // Runs a started drag session and answers the global position it ended at; tests replace
    // the platform's nested drag loop with it.
    using DragRunner = std::function<QPointF(QDrag* drag)>;
    static void setDragRunner(DragRunner runner);
    // Whether a point in list coordinates lies inside the enclosing scroll view.
    bool isPointInsideScrollView(const QPointF& point) const;
    void flushDragToTypeForMediaWithPoint(const QPointF& point);
    void flushDragToTypeForTitleWithPoint(const QPointF& point);
    void flushDragToTypeForPageWithPoint(const QPointF& point);
    void updateDragMediaInformationWithPoint(const QPointF& point);
    void updateDragTitleInformationWithPoint(const QPointF& point);
    void updateDragPageInformationWithPoint(const QPointF& point);
    // Where the marker is: a 1-point line for an insert, a clip's card for a merge, else empty.
    QRectF insertLineFrame() const;
    void flushInsertLineViewForDragMedia();
    void flushInsertLineViewForDragTitle();
    void flushInsertLineViewForDragPage();
    // A row's frame with the gap below it: the rows' zones tile the list.
    QRectF virtualContentFrameForView(const std::shared_ptr<ListRowViewBase>& row) const;
    QRectF virtualContentFrameForMergeTitle(const std::shared_ptr<DVDTitleData>& title) const;
    QRectF virtualContentFrameForMergePage(const std::shared_ptr<DVDPageData>& page) const;
    std::shared_ptr<MediaData> preMediaBeforeSubMediaData(const std::shared_ptr<MediaData>& chapter) const;
    std::shared_ptr<MediaData> finalMediaForDVDTitleData(const std::shared_ptr<DVDTitleData>& title) const;
    ListInsertAnchor finalMediaForAll() const;
    void reAddTitleSubViewToSuperView(const std::shared_ptr<DVDTitleData>& title);
    void reAddPageSubViewsToSuperView(const std::shared_ptr<DVDPageData>& page);
    // The cursor shown while dragging: arrow inside the scroll view, forbidden outside.
    Qt::CursorShape dragCursorShape() const { return m_dragCursorShape; }

    // File drops and insertion (ListTableViewDrops.cpp).
    // Imports dropped files; runs on a background thread behind the import sheet. The list is
    // reached only on the main thread and only while it still exists: its window may be torn
    // down while the files come in.
    static void addFilesToSource(const QPointer<ListTableView>& table, const QStringList& paths);
    // Places media at the current target (insertOrMerge / insertedType / insertUnderData /
    // mergeMedia), then closes the import sheet, which reloads the list.
    void addMediaArrayToList(const std::vector<std::shared_ptr<MediaData>>& medias);
    // Appends chapters to mergeMedia, makes it a group and reloads (caller waits).
    void clipEditControllerMergeMediaArrayToList(const std::vector<std::shared_ptr<MediaData>>& medias);
    static void performBlockOnMainThread(const std::function<void()>& block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeRowsOfTitle(const std::shared_ptr<DVDTitleData>& title);
    // The title leaves its page and the selection clears.
    void takeTitleOutOfPage(const std::shared_ptr<DVDTitleData>& title);
    // The page leaves the project and its row the list; the current page moves to the last one.
    void takePageOut(const std::shared_ptr<DVDPageData>& page);
    void drawDashed(QPainter& painter) const;
    void drawDashLineWithPoint(QPainter& painter, const QPointF& point, const QPointF& other) const;

    double m_maxHeightOfFrame = 0;
    bool m_isClickWndBtn = false;
    bool m_isOnlyMove = false;
    bool m_donotRemoveOld = false;
    int m_insertOrMerge = 0;
    int m_insertedType = 0;
    uint64_t m_dragToType = 0;
    QPointer<QWidget> m_lineView;
    QImage m_mouseDraggedImage;
    ListInsertAnchor m_insertUnderData;
    std::shared_ptr<MediaData> m_mergeMedia;
    std::weak_ptr<DVDPageData> m_dragToPage;
    std::weak_ptr<DVDTitleData> m_dragToTitle;
    std::weak_ptr<MediaData> m_dragToMedia;
    std::weak_ptr<MediaData> m_dragToSubMedia;
    Qt::CursorShape m_dragCursorShape = Qt::ArrowCursor;
    // Set between a press on a row and the first move or release that follows it.
    bool m_pressPending = false;
    QPointF m_pressPoint;
    QPointer<QDrag> m_drag;

    // Whether files (not a row) are being dragged over the list.
    bool m_isFileDragging = false;

    QRectF m_lineFrame;

    void setInsertLineFrame(const QRectF& frame);
    QRectF insertLineAt(double y) const;
    // The zone and target under the point while an entry of the kind is dragged.
    void markDragZones(const QPointF& point, uint64_t draggedKind);
    // The marker line for an insert after the anchor while an entry of the kind is dragged.
    QRectF insertLineUnder(const ListInsertAnchor& anchor, uint64_t draggedKind) const;
    // Sets an insert of the type after the anchor; none for an empty one.
    void insertAfter(const ListInsertAnchor& anchor, int insertedType);
    void beginDraggingSession();
    void showPoofAt(const QPoint& globalPos) const;
    // The placing step; false when the target placed nothing.
    bool placeMediaArray(const std::vector<std::shared_ptr<MediaData>>& medias);
    bool insertMediaDrop(const std::shared_ptr<MediaData>& dragged);
    void mergeMediaDrop(const std::shared_ptr<MediaData>& dragged);
    void titleDrop(const std::shared_ptr<DVDTitleData>& dragged);
    void pageDrop(const std::shared_ptr<DVDPageData>& dragged);
};

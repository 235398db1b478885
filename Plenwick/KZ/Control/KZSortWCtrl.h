// The photo-ordering sheet: one segment's photos as a zoomable grid of thumbnails in slideshow
// order. The user chooses cells by clicking, Control-clicking and dragging a band, drags the
// chosen cells to a new place and deletes them with the Delete key; every move and deletion is
// written into the segment at once. The sheet is made once and reused; each opening runs
// modally on the window it is given and returns when the sheet has closed.
#pragma once

#include "KZ/Control/KZSheetWCtrl.h"
#include "KZ/UI/KZSortBackView.h"
#include "KZ/UI/KZSortThumbView.h"

#include <QImage>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class KZSlideshowItem;
class QKeyEvent;
class QMouseEvent;

class KZSortWCtrl : public KZSheetWCtrl {
public:
    using Thumbnails = QMap<QString, QImage>;

    // The zoom slider runs over these factors, in hundredths.
    static constexpr int kRatioMinimum = 50;
    static constexpr int kRatioMaximum = 200;

    explicit KZSortWCtrl(const QString& windowNibName = QStringLiteral("KZSortWCtrl"));

    // Opens the sheet for the segment with the thumbnails by hash ID and runs it modally;
    // returns once the sheet has closed. A photo the table has no picture for gets a plain card.
    void startSorting(const std::shared_ptr<KZSlideshowItem>& item, const Thumbnails& thumbnails);
    // Closes the sheet.
    void endSorting();

    // Actions.
    void changeRatio();
    void done();
    // Delete takes the chosen photos out; answers whether the key was used.
    bool keyDown(QKeyEvent* event);

    // Outlets and state.
    QScrollArea* slvBackView() const { return m_slvBackView; }
    KZSortBackView* vBackView() const { return m_vBackView; }
    QSlider* sldRatio() const { return m_sldRatio; }
    QPushButton* btnDone() const { return m_btnDone; }
    std::shared_ptr<KZSlideshowItem> oItem() const { return m_oItem; }
    const std::optional<Thumbnails>& dicModel() const { return m_dicModel; }
    const QList<KZSortThumbView*>& aryThumbViews() const { return m_aryThumbViews; }
    QPointF pntDrag() const { return m_pntDrag; }
    bool isSorting() const { return isSheetShown(); }

    // Internal steps, open for the tests.
    void p_adjustViews();
    void p_adjustLayout();
    KZSortThumbView* p_thumbViewOf(const QString& hashID) const;
    void p_thumbView_mouseDown(KZSortThumbView* view, QMouseEvent* event);
    void p_thumbView_mouseDrag(KZSortThumbView* view, QMouseEvent* event);
    void p_backView_mouseDown(KZSortBackView* view, QMouseEvent* event);
    void p_backView_mouseDrag(KZSortBackView* view, QMouseEvent* event);
    void p_backView_mouseUp(KZSortBackView* view, QMouseEvent* event);
    void p_backView_mouseDrop(KZSortBackView* view, int64_t index);
    QStringList p_chosenIDs() const;
    // The picture of a photo the table gave none: a grey card.
    static QImage p_placeholderThumb();

protected:
    // The window (wired) is made on first use; ordered out until an opening.
    KZSheetWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    void windowWillClose();
    KZSortThumbView* p_makeCell(const QString& hashID, const QImage& image);

    QPointer<QScrollArea> m_slvBackView;
    QPointer<KZSortBackView> m_vBackView;
    QPointer<QSlider> m_sldRatio;
    QPointer<QPushButton> m_btnDone;
    std::shared_ptr<KZSlideshowItem> m_oItem;
    std::optional<Thumbnails> m_dicModel;
    QList<KZSortThumbView*> m_aryThumbViews;
    QPointF m_pntDrag;
};

/*
 * Draws the rows of a disc-structure list and turns a press on one into a selection. Painting
 * starts in the row's widget, which opens a drawing context on an off-screen image; the row's
 * drawRect() then works in y-up coordinates, and drawTopDown() turns them over for QPainter. A
 * press goes to the row's mouseDown(), which stores type and entry in the shared list controller,
 * has the drag picture taken and passes the press on to the list. Drawing reads that same
 * controller state back to decide on the highlight. Layout is a chain of rectangles, each measured
 * from the one to its left, and the text fields and buttons are child widgets placed by them. The
 * initAll…Controls() methods fill a row from its model object and are to be called again when that
 * changes.
 */
#include "View/ListEditView/ListRowViews.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FontHelper.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/ListEditViewController.h"
#include "ControllerFunction.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListTableView.h"

#include "Core/Application.h"
#include "Core/GraphicsContext.h"
#include "Core/MainThread.h"

#include "Controller/MainWindowQuality.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

QColor gray(double g)
{
    return QColor::fromRgbF(float(g), float(g), float(g), 1);
}

QColor selectionBlue()
{
    return QColor::fromRgbF(0, 0, 1, 1);
}

// Shows a row: paints it through the row's own lower-left drawing and hands presses to it. The
// row is held weakly so that a widget outliving its row (deleted later) does nothing.
class RowWidget final : public QWidget {
public:
    explicit RowWidget(std::weak_ptr<pf::Object> row)
        : m_row(std::move(row))
    {
    }

    // Null once the row is gone, including while its destructor runs, because the weak reference
    // has expired by then.
    std::shared_ptr<ListRowViewBase> row() const { return std::dynamic_pointer_cast<ListRowViewBase>(m_row.lock()); }
    // Inside one of our own events: the row must not delete us then.
    bool isBusy() const { return m_busy > 0; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        auto row = this->row();
        if (!row || width() <= 0 || height() <= 0)
            return;
        Busy busy(*this);
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        // A new QImage holds undefined pixels, so it has to be cleared before parts of it are left
        // undrawn.
        image.fill(Qt::transparent);
        {
            // Makes the image the context that pf::GraphicsContext::current() returns to the
            // drawing helpers. The scope ends before the image is copied to the widget, so that
            // drawing into it is finished.
            pf::GraphicsContext::Focus focus(image);
            if (focus.painter() && focus.painter()->isActive()) {
                const QRect dirty = event->rect();
                // Turns the dirty rectangle over to y-up: in a widget 60 high, one at y 10 with
                // height 20 becomes y 60 - 10 - 20 = 30.
                row->drawRect(QRectF(dirty.x(), height() - dirty.y() - dirty.height(), dirty.width(), dirty.height()));
            }
        }
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        auto row = this->row();
        if (!row) {
            // An ignored press travels on to the parent widget.
            event->ignore();
            return;
        }
        Busy busy(*this);
        row->mouseDown(event);
        event->accept();
    }

private:
    struct Busy {
        explicit Busy(RowWidget& widget)
            : m_widget(widget)
        {
            ++m_widget.m_busy;
        }
        ~Busy() { --m_widget.m_busy; }
        RowWidget& m_widget;
    };

    std::weak_ptr<pf::Object> m_row;
    // A count and not a flag, because events nest: a press takes the drag picture, which paints
    // this widget inside the press, so the count goes 1, 2, 1.
    int m_busy = 0;
};

// Runs the drawing on the current context turned top-down; rectangles go through
// fromBottomLeft. State is saved and restored around it.
template <class Draw> void drawTopDown(Draw&& draw)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || !painter->isActive())
        return;
    pf::TopDownDrawing topDown(*painter);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    draw(*painter, topDown);
}

// Takes y-up row coordinates. The blue is opaque, so this has to run after the background and
// before icon and text.
void fillSelection(const QRectF& content)
{
    drawTopDown([&](QPainter& painter, const pf::TopDownDrawing& topDown) {
        painter.fillRect(topDown.fromBottomLeft(content), selectionBlue());
    });
}

void drawIcon(const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.isEmpty())
        return;
    drawTopDown([&](QPainter& painter, const pf::TopDownDrawing& topDown) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        painter.drawImage(topDown.fromBottomLeft(rect), image);
    });
}

// Type and object must both match. The null test matters: a row without a model object would
// otherwise equal an empty selection of the same type and light up.
bool isSelected(uint64_t type, const pf::Object* entry)
{
    auto controller = ListRowViewBase::controller();
    return entry && controller && controller->selectedType() == type && controller->selectedData().get() == entry;
}

// The resource picture of that name when the application has one, else the drawn stand-in.
QImage rowIcon(const QString& name, void (*drawStandIn)(QPainter&, const QRectF&))
{
    const QString file = pf::Application::resourcesPath() + QStringLiteral("/Images/") + name + QStringLiteral(".png");
    // Two things can lead to the drawn picture: the file is absent, or it is there but yields a
    // null image.
    if (QFileInfo::exists(file)) {
        const QImage image = SlicedImage::named(name);
        if (!image.isNull())
            return image;
    }
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawStandIn(painter, QRectF(0, 0, 50, 50));
    return image;
}

// In a 50 by 50 box the shaft runs from x 6 to 26 between y 19 and 31, and the head from x 26 to
// its tip at 44, between y 9 and 41.
void drawPageArrow(QPainter& painter, const QRectF& box)
{
    QPainterPath arrow;
    const double mid = box.center().y();
    arrow.moveTo(box.left() + 6, mid - 6);
    arrow.lineTo(box.left() + 26, mid - 6);
    arrow.lineTo(box.left() + 26, mid - 16);
    arrow.lineTo(box.right() - 6, mid);
    arrow.lineTo(box.left() + 26, mid + 16);
    arrow.lineTo(box.left() + 26, mid + 6);
    arrow.lineTo(box.left() + 6, mid + 6);
    arrow.closeSubpath();
    painter.fillPath(arrow, gray(0.75));
}

void drawTitleFilm(QPainter& painter, const QRectF& box)
{
    const QRectF film = box.adjusted(3, 8, -3, -8);
    QPainterPath body;
    body.addRoundedRect(film, 4, 4);
    painter.fillPath(body, gray(0.7));
    // Sprocket holes along both edges.
    for (int i = 0; i < 5; ++i) {
        // The 12 is a 4-point margin on both sides plus one 4-point hole. In a 50-wide box the
        // film spans x 3 to 47, so the holes start at 7, 15, 23, 31 and 39 and the last ends at
        // 43, again 4 from the edge.
        const double x = film.left() + 4 + i * (film.width() - 12) / 4;
        painter.fillRect(QRectF(x, film.top() + 2.5, 4, 4), gray(0.15));
        painter.fillRect(QRectF(x, film.bottom() - 6.5, 4, 4), gray(0.15));
    }
    QPainterPath play;
    const QPointF c = film.center();
    play.moveTo(c.x() - 6, c.y() - 8);
    play.lineTo(c.x() + 9, c.y());
    play.lineTo(c.x() - 6, c.y() + 8);
    play.closeSubpath();
    painter.fillPath(play, gray(0.15));
}

const QImage& pageArrowImage()
{
    // Built on the first call and kept for the life of the process; the rows' copies share its
    // pixels, since QImage copies on write.
    static const QImage image = rowIcon(QStringLiteral("Page_arrow_image"), drawPageArrow);
    return image;
}

const QImage& titleImage()
{
    static const QImage image = rowIcon(QStringLiteral("TitleImage"), drawTitleFilm);
    return image;
}

// A single line that ends in "…" when too long; the whole text stays in "fullText" and, when
// cut, in the tool tip.
void setTailTruncatedText(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setProperty("fullText", text);
    // Cuts to the label's present width, so the label must have its final geometry before this is
    // called, and the text is not cut anew when the label is resized later.
    const QString shown = QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void selectEntry(uint64_t type, const std::shared_ptr<pf::Object>& entry)
{
    if (auto controller = ListRowViewBase::controller()) {
        // Type and entry are both stored before the notification, so whoever reacts to it finds a
        // matching pair.
        controller->setSelectedType(type);
        controller->setSelectedData(entry);
        controller->selectedTypeDataChanged();
    }
}

// The rest of a press on a row: the list redraws, the drag picture is taken and the list gets
// the press in its own coordinates.
void handPressToList(ListRowViewBase& row, QMouseEvent* event)
{
    ListTableView* list = row.listTableView();
    if (list)
        list->update();
    row.setNeedsDisplay();
    // Comes after the selection was stored and before the list gets the press: the picture is
    // rendered at once and so shows the highlight, and the list already holds it when it handles
    // the press.
    row.setDraggedImage();
    if (!list || !event)
        return;
    // Only the local position changes; scene and global positions are the same for both widgets.
    // mapTo() needs an ancestor as its target, which holds because the list is the widget's direct
    // parent.
    QMouseEvent press(event->type(), row.widget()->mapTo(list, event->position()), event->scenePosition(),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    list->mouseDown(&press);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ListRowViewBase

ListRowViewBase::ListRowViewBase() = default;

ListRowViewBase::~ListRowViewBase()
{
    // Already null if the list deleted the widget first, since QPointer follows the deletion.
    QWidget* view = m_widget.data();
    if (!view)
        return;
    // Valid because widget() is the one place that sets m_widget, and it stores a RowWidget.
    auto* rowWidget = static_cast<RowWidget*>(view);
    // Widgets may be destroyed on the main thread only. From another thread, or while the busy
    // count is above zero, the deletion is left to the event loop.
    if (pf::MainThread::isMainThread() && !rowWidget->isBusy())
        delete view;
    else
        view->deleteLater();
}

QWidget* ListRowViewBase::widget()
{
    if (m_widget)
        return m_widget;
    // The row must already be held by a shared_ptr: during construction weak_from_this() is empty,
    // and the widget would never find its row. The widget starts without a parent, so the list has
    // to adopt it.
    auto* view = new RowWidget(weak_from_this());
    // Must be set before initWithFrame(), because makeTextField() asks for widget() again and
    // would otherwise create widgets without end.
    m_widget = view;
    // The geometry comes before the subviews, whose placing turns y over with the row's height.
    view->setGeometry(m_frame.toRect());
    initWithFrame();
    return view;
}

QRectF ListRowViewBase::frame() const
{
    // The list moves and widens rows through their widgets.
    return m_widget ? QRectF(m_widget->geometry()) : m_frame;
}

void ListRowViewBase::setFrame(const QRectF& frame)
{
    // Read before m_frame is overwritten. Once there is a widget, this is its actual height, which
    // the list may have changed directly.
    const double oldHeight = this->frame().height();
    m_frame = frame;
    if (!m_widget)
        return;
    // Subviews keep their distance to the row's bottom edge, as in y-up coordinates.
    const int shift = qRound(frame.height()) - qRound(oldHeight);
    // A row growing from 60 to 80 moves its subviews down by 20, so one that ended 5 above the
    // bottom edge still does. Only positions are kept up here; rectangles that depend on the
    // height in another way need a new placeSubview().
    if (shift != 0) {
        for (QObject* child : m_widget->children()) {
            if (auto* subview = qobject_cast<QWidget*>(child))
                subview->move(subview->x(), subview->y() + shift);
        }
    }
    m_widget->setGeometry(frame.toRect());
}

QRectF ListRowViewBase::bounds() const
{
    const QRectF frame = this->frame();
    return QRectF(0, 0, frame.width(), frame.height());
}

void ListRowViewBase::setDraggedImage()
{
    ListTableView* list = listTableView();
    if (!list || !m_widget)
        return;
    QWidget* view = m_widget;
    const QSize size = view->size();
    if (size.isEmpty()) {
        // Clears the picture, so that the list does not keep one from an earlier press.
        list->setMouseDraggedImage(QImage());
        return;
    }
    // Only what the row and its subviews draw: no window background behind them.
    QImage shot(size, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    view->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // The fading is a second step on the finished picture. Drawing the parts at 70 % one by one
    // would let the highlight show through the thumbnail and the texts.
    QImage dragged(size, QImage::Format_ARGB32_Premultiplied);
    dragged.fill(Qt::transparent);
    {
        QPainter painter(&dragged);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(0.7);
        painter.drawImage(QRect(QPoint(0, 0), size), shot);
    }
    list->setMouseDraggedImage(dragged);
}

void ListRowViewBase::setNeedsDisplay()
{
    if (m_widget)
        m_widget->update();
}

std::shared_ptr<ListEditViewController> ListRowViewBase::controller()
{
    return ControllerFunction::listEditController();
}

ListTableView* ListRowViewBase::listTableView() const
{
    // Null until the list is the widget's direct parent; callers must allow for that.
    return m_widget ? dynamic_cast<ListTableView*>(m_widget->parentWidget()) : nullptr;
}

QRectF ListRowViewBase::toWidget(const QRectF& rect) const
{
    // In a row 60 high, a rectangle at y 5 with height 20 lands at y 60 - 5 - 20 = 35. Applying it
    // twice gives the first rectangle back.
    return QRectF(rect.x(), bounds().height() - rect.y() - rect.height(), rect.width(), rect.height());
}

QLabel* ListRowViewBase::makeTextField(bool selectable)
{
    auto* label = new QLabel(widget());
    label->setFont(FontHelper::kz_fontWithName(QStringLiteral("STIXGeneral"), 16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, gray(0.8));
    palette.setColor(QPalette::Text, gray(0.8));
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    label->setFrameShape(QFrame::NoFrame);
    // Plain text keeps a name that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label without text interaction lets presses through to the row, which then gets selected;
    // a selectable one uses them for its text.
    label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // A child added to a widget that is already visible stays hidden until shown.
    label->show();
    return label;
}

void ListRowViewBase::placeSubview(QWidget* subview, const QRectF& rect) const
{
    if (subview)
        subview->setGeometry(toWidget(rect).toRect());
}

// ---------------------------------------------------------------------------------------------
// DVDPageDataView

DVDPageDataView::DVDPageDataView()
    : m_image(pageArrowImage())
{
}

DVDPageDataView::~DVDPageDataView() = default;

QRectF DVDPageDataView::imageRect() const
{
    // The icon is centred in height: in a row 60 high it sits at y (60 - 25) / 2 = 17.5. From x 15
    // the chain gives the page name at 15 + 25 + 10 = 50 and the title count at 350.
    const QRectF content = contentRect();
    return QRectF(content.x() + 15, (content.height() - 25) * 0.5, 25, 25);
}

QRectF DVDPageDataView::pageNameRect() const
{
    const QRectF image = imageRect();
    return QRectF(image.x() + image.width() + 10, 0, 300, contentRect().height());
}

QRectF DVDPageDataView::titleCountsRect() const
{
    const QRectF name = pageNameRect();
    return QRectF(name.x() + name.width(), 0, 200, contentRect().height());
}

void DVDPageDataView::initAllPageControls()
{
    // Does not create the widget; without one nothing happens, and the first paint reads the page
    // anyway.
    setNeedsDisplay();
}

void DVDPageDataView::drawRect(const QRectF&)
{
    // Back to front: the highlight covers the bottom lines too, and icon and texts go on top of
    // it. The dirty rectangle is not used; the whole row is drawn.
    drawBackground();
    drawSelected();
    drawImage();
    drawPageNumAndTitleCounts();
}

void DVDPageDataView::drawBackground()
{
    const QRectF b = bounds();
    drawTopDown([&](QPainter& painter, const pf::TopDownDrawing& topDown) {
        // Two one-point lines along the bottom edge; y is the line's centre, y-up.
        auto line = [&](double y, double g) {
            const double top = topDown.height() - y;
            painter.setPen(QPen(gray(g), 1, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, top), QPointF(b.width(), top));
        };
        // The half point puts a one-point line exactly on one pixel row. In a row 60 high the
        // centres fall at 59.5 and 58.5 from the top, the lighter line lowest.
        line(b.y() + 0.5, 0.13);
        line(b.y() + 1.5, 0.03);
    });
}

void DVDPageDataView::drawSelected()
{
    if (isSelected(ListEditViewController::SelectedPage, page().get()))
        fillSelection(contentRect());
}

void DVDPageDataView::drawImage()
{
    drawIcon(m_image, imageRect());
}

void DVDPageDataView::drawPageNumAndTitleCounts()
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || !painter->isActive())
        return;
    const auto page = this->page();
    auto controller = this->controller();
    // Without a page the name is empty and the count below is 0.
    QString text = page ? page->name() : QString();
    if (page && controller && controller->currentDVDPage() == page)
        text = QStringLiteral("%1  -  ( current page )").arg(text);
    const qsizetype titles = page ? qsizetype(page->titleDataArray().size()) : 0;
    painter->save();
    // Called outside drawTopDown(), so these rectangles are passed on in y-up coordinates.
    ControllerFunction::drawTitleAtRect(pageNameRect(), text, 18, gray(0.7));
    ControllerFunction::drawTitleAtRect(titleCountsRect(), QStringLiteral("%1 Title").arg(titles), 18, gray(0.7));
    painter->restore();
}

void DVDPageDataView::mouseDown(QMouseEvent* event)
{
    const auto page = this->page();
    selectEntry(ListEditViewController::SelectedPage, page);
    // Set before the press is handed on, so that the drag picture already carries the "current
    // page" mark.
    if (auto controller = this->controller())
        controller->setCurrentDVDPage(page);
    handPressToList(*this, event);
}

// ---------------------------------------------------------------------------------------------
// TitleDataView

TitleDataView::TitleDataView() = default;

TitleDataView::~TitleDataView() = default;

QRectF TitleDataView::contentRect() const
{
    const QRectF b = bounds();
    // Titles start at x 70; the strip to the left shows the nesting and is not part of the entry.
    return QRectF(70, b.y(), b.width() - 70, b.height());
}

QRectF TitleDataView::contentFrame() const
{
    const QRectF f = frame();
    // Must use the same indent as contentRect(), or the area the list hit-tests would differ from
    // the one highlighted.
    return QRectF(70, f.y(), f.width() - 70, f.height());
}

QRectF TitleDataView::imageRect() const
{
    const QRectF content = contentRect();
    return QRectF(content.x() + 5, (content.height() - 25) / 2, 25, 25);
}

QRectF TitleDataView::nameRect() const
{
    const QRectF image = imageRect();
    // The chain from x 70: icon at 75, name at 75 + 25 + 10 = 110, submenu text at 320, time at
    // 530, ending at 630. None of it depends on the row's width.
    return QRectF(image.x() + image.width() + 10, 0, 200, 25);
}

QRectF TitleDataView::chapterRect() const
{
    const QRectF name = nameRect();
    return QRectF(name.x() + name.width() + 10, 0, 200, 25);
}

QRectF TitleDataView::timeRect() const
{
    const QRectF chapter = chapterRect();
    return QRectF(chapter.x() + chapter.width() + 10, 0, 100, 25);
}

void TitleDataView::initWithFrame()
{
    m_image = titleImage();
    // The fields stay empty here; initAllTitleControls() fills them. Both texts can be selected
    // with the mouse, the time cannot.
    m_titleName = makeTextField(true);
    m_titleChapter = makeTextField(true);
    m_titleTime = makeTextField(false);
    placeSubview(m_titleName, nameRect());
    placeSubview(m_titleChapter, chapterRect());
    placeSubview(m_titleTime, timeRect());
}

void TitleDataView::initAllTitleControls()
{
    // Called for its effect: on first use it makes the text fields, which would otherwise be null
    // below.
    widget();
    placeSubview(m_titleName, nameRect());
    placeSubview(m_titleChapter, chapterRect());
    placeSubview(m_titleTime, timeRect());
    const auto title = this->title();
    const size_t mediaCount = title ? title->mediaDataArray().size() : 0;
    if (m_titleName)
        m_titleName->setText(title ? title->name() : QString());
    if (m_titleChapter) {
        // A single clip leaves the field empty; three give "Submenu 3 video titles".
        m_titleChapter->setText(
            mediaCount >= 2 ? QStringLiteral("Submenu %1 video titles").arg(qulonglong(mediaCount)) : QString());
    }
    if (m_titleTime)
        m_titleTime->setText(totalTimeInTitle());
    setNeedsDisplay();
}

void TitleDataView::flushTitleAllTimeAfterVideoEdit()
{
    // Unlike initAllTitleControls() this never creates the widget, so a row not yet shown is left
    // as it is.
    if (m_titleTime)
        m_titleTime->setText(totalTimeInTitle());
    setNeedsDisplay();
}

QString TitleDataView::totalTimeInTitle() const
{
    double total = 0;
    if (const auto title = this->title()) {
        for (const auto& media : title->mediaDataArray()) {
            if (!media)
                continue;
            // A clip with chapters counts through its chapters and not by itself, or its time
            // would be added twice. A clip of 60 seconds and one with chapters of 30 and 45 make
            // 135.
            if (media->hasSubMedia()) {
                for (const auto& chapter : media->subMediaArray())
                    total += MainWindowQuality::totalMediaDataTime(chapter);
            } else {
                total += MainWindowQuality::totalMediaDataTime(media);
            }
        }
    }
    return CommonFunction::timeStrFromSecond(float(total));
}

void TitleDataView::drawRect(const QRectF&)
{
    drawBackground();
    drawSelected();
    drawImage();
}

void TitleDataView::drawBackground()
{
    const QRectF content = contentRect();
    // 35 high whatever the row's height.
    const QRectF ground(content.x(), 0, content.width() - 5, 35);
    // Reached when the row is 75 wide or less: 70 of indent and 5 of right margin leave nothing to
    // draw.
    if (ground.width() <= 0)
        return;
    drawTopDown([&](QPainter& painter, const pf::TopDownDrawing& topDown) {
        QPainterPath fill;
        fill.addRoundedRect(topDown.fromBottomLeft(ground), 3, 3);
        painter.fillPath(fill, gray(0.1));
        QPainterPath edge;
        // Inset by half the pen's width, which keeps the one-point stroke wholly inside the filled
        // shape.
        edge.addRoundedRect(topDown.fromBottomLeft(ground.adjusted(0.5, 0.5, -0.5, -0.5)), 3, 3);
        painter.strokePath(edge, QPen(gray(0.03), 1));
    });
}

void TitleDataView::drawSelected()
{
    if (isSelected(ListEditViewController::SelectedTitle, title().get()))
        fillSelection(contentRect());
}

void TitleDataView::drawImage()
{
    drawIcon(m_image, imageRect());
}

void TitleDataView::mouseDown(QMouseEvent* event)
{
    // Selects the title only; the current page is not touched, unlike in a press on a page row.
    selectEntry(ListEditViewController::SelectedTitle, title());
    handPressToList(*this, event);
}

// ---------------------------------------------------------------------------------------------
// MediaDataView

MediaDataView::MediaDataView() = default;

MediaDataView::~MediaDataView() = default;

namespace {

// Chapters sit 50 points further right than clips.
double mediaContentX(const std::shared_ptr<MediaData>& media)
{
    return media && media->isSubMedia() ? 170 : 120;
}

} // namespace

QRectF MediaDataView::contentRect() const
{
    const double x0 = mediaContentX(media());
    const QRectF b = bounds();
    return QRectF(x0, b.y(), b.width() - x0, b.height());
}

QRectF MediaDataView::contentFrame() const
{
    const double x0 = mediaContentX(media());
    const QRectF f = frame();
    return QRectF(x0, f.y(), f.width() - x0, f.height());
}

QRectF MediaDataView::imageRect() const
{
    const QRectF content = contentRect();
    const double h = content.height();
    // Width from H − 10, height from H − 6: not quite 4:3, as the design has it.
    return QRectF(content.x() + 5, 3, (h - 10) / 3 * 4, h - 6);
}

QRectF MediaDataView::nameRect() const
{
    const QRectF image = imageRect();
    // Hangs from the top edge, always 10 below it, while the time keeps to the bottom. As
    // setFrame() preserves the distance to the bottom, the name must be placed again after a
    // change of height.
    return QRectF(image.x() + image.width() + 10, contentRect().height() - 30, 300, 20);
}

QRectF MediaDataView::timeRect() const
{
    const QRectF image = imageRect();
    return QRectF(image.x() + image.width() + 13, 5, 300, 20);
}

QRectF MediaDataView::mergeInfoRect() const
{
    const QRectF image = imageRect();
    // 320 is the gap of 10 and the 300 of the name field, plus another 10, so this text starts
    // just right of the name.
    return QRectF(image.x() + image.width() + 320, 20, 200, 20);
}

QRectF MediaDataView::clipMarkEditRect() const
{
    const QRectF name = nameRect();
    // A square with 7.5 free above and below: 45 in a row 60 high. For a clip in such a row the
    // chain puts this button at x about 701.7 and the video button at 846.7.
    const double side = contentRect().height() - 15;
    return QRectF(name.x() + name.width() + 200, 7.5, side, side);
}

QRectF MediaDataView::videoEditBtnRect() const
{
    const QRectF clipMark = clipMarkEditRect();
    const double side = contentRect().height() - 15;
    return QRectF(clipMark.x() + clipMark.width() + 100, 7.5, side, side);
}

bool MediaDataView::canDoVideoEdit() const
{
    const auto media = this->media();
    // Also true when there is no media at all.
    return !(media && media->hasSubMedia());
}

void MediaDataView::initWithFrame()
{
    m_mediaName = makeTextField(true);
    m_mediaTime = makeTextField(false);
    m_mergeInfo = makeTextField(false);
    placeSubview(m_mediaName, nameRect());
    placeSubview(m_mediaTime, timeRect());
    placeSubview(m_mergeInfo, mergeInfoRect());
}

void MediaDataView::initAllMediaControls()
{
    // The media must be set before the first call, because the buttons take it over when they are
    // made. If the list has deleted the widget, the QPointers to the old children are null, and a
    // new set is built here.
    QWidget* view = widget();
    const auto media = this->media();
    // The buttons are made once; their media is fixed from then on.
    if (!m_clipMarkEditView) {
        m_clipMarkEditView = new ClipMarkEditView(view);
        m_clipMarkEditView->setMedia(media);
        placeSubview(m_clipMarkEditView, clipMarkEditRect());
    }
    if (!m_videoEditBtnView) {
        m_videoEditBtnView = new VideoEditBtnView(view);
        m_videoEditBtnView->setMedia(media);
        placeSubview(m_videoEditBtnView, videoEditBtnRect());
    }

    // Repeated on each call, since the rectangles depend on the row's height and on whether the
    // media is a chapter. It has to precede the name, which is cut to its label's width.
    placeSubview(m_mediaName, nameRect());
    placeSubview(m_mediaTime, timeRect());
    placeSubview(m_mergeInfo, mergeInfoRect());
    placeSubview(m_clipMarkEditView, clipMarkEditRect());
    placeSubview(m_videoEditBtnView, videoEditBtnRect());

    setTailTruncatedText(m_mediaName, media ? media->name() : QString());
    if (m_mergeInfo) {
        const bool grouped = media && media->hasSubMedia();
        m_mergeInfo->setText(
            grouped ? QStringLiteral("%1 video chapters").arg(qulonglong(media->subMediaArray().size())) : QString());
    }
    updateMediaTimeAfterVideoEdit();

    if (canDoVideoEdit()) {
        // Shown again on top of the texts.
        m_clipMarkEditView->show();
        m_clipMarkEditView->raise();
        m_videoEditBtnView->show();
        m_videoEditBtnView->raise();
    } else {
        m_clipMarkEditView->hide();
        m_videoEditBtnView->hide();
    }
    // Must follow the branch above, which may just have shown the button. A photo keeps only the
    // video button, which opens the slideshow editor.
    if (media && media->isImageData())
        m_clipMarkEditView->hide();
    setNeedsDisplay();
}

void MediaDataView::updateMediaTimeAfterVideoEdit()
{
    widget();
    const auto media = this->media();
    double total = 0;
    if (media && media->isImageData()) {
        // A photo group adds up its chapters: photos by their display duration, others by their
        // playing time. Its own duration counts only when it has no chapters.
        if (media->hasSubMedia()) {
            for (const auto& chapter : media->subMediaArray()) {
                if (!chapter)
                    continue;
                total += chapter->isImageData() ? chapter->imageDataDuration()
                                                : MainWindowQuality::totalMediaDataTime(chapter);
            }
        } else {
            total = media->imageDataDuration();
        }
    } else {
        total = MainWindowQuality::totalMediaDataTime(media);
    }
    if (m_mediaTime)
        m_mediaTime->setText(CommonFunction::timeStrFromSecond(float(total)));

    // A chapter has no title of its own, and a clip with chapters leaves its title row alone.
    if (media && !media->hasSubMedia()) {
        // A clip without a title, or a title without a row, ends the update here.
        const auto title = media->superTitleData();
        if (const auto titleRow = title ? title->titleDataView() : nullptr)
            titleRow->flushTitleAllTimeAfterVideoEdit();
    }
}

void MediaDataView::drawRect(const QRectF&)
{
    // There is no background of its own. The texts are child widgets, which Qt paints after the
    // row, so they stay above the highlight.
    drawSelected();
    drawImage();
}

void MediaDataView::drawSelected()
{
    if (isSelected(ListEditViewController::SelectedMedia, media().get()))
        fillSelection(contentRect());
}

void MediaDataView::drawImage()
{
    const auto media = this->media();
    const QImage preview = media ? media->previewImage() : QImage();
    const QRectF rect = imageRect();
    // Without a preview the shadow is left out as well.
    if (preview.isNull() || rect.isEmpty())
        return;
    drawTopDown([&](QPainter& painter, const pf::TopDownDrawing& topDown) {
        const QRectF target = topDown.fromBottomLeft(rect);
        // A soft black shadow of about 4 points all round the thumbnail.
        painter.setPen(Qt::NoPen);
        // The fills overlap, so the shadow fades outwards: next to the picture all four add up to
        // 1 - 0.88^4, about 40 % black, and at the outer edge only one 12 % layer is left. The
        // picture goes on last and covers their middle.
        for (int ring = 4; ring >= 1; --ring) {
            QPainterPath shadow;
            shadow.addRoundedRect(target.adjusted(-ring, -ring, ring, ring), ring, ring);
            painter.fillPath(shadow, QColor::fromRgbF(0, 0, 0, 0.12f));
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        painter.drawImage(target, preview);
    });
}

void MediaDataView::mouseDown(QMouseEvent* event)
{
    // Clips and chapters share this type; the stored object tells them apart, so a press on a
    // chapter selects that chapter and not its clip.
    selectEntry(ListEditViewController::SelectedMedia, media());
    handPressToList(*this, event);
}

// The small bar the menu pane floats beside the single selected page item: an Edit button that
// opens the item's editor application-modally beside the item, and a button that shows a title's
// sub-menu page. It keeps no state: the item is the pane's current item at every use.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class DVDPageItem;
class MenuEditViewController;
class QPushButton;

class ItemControlView : public QWidget {
public:
    explicit ItemControlView(QWidget* parent = nullptr);

    std::shared_ptr<MenuEditViewController> controller() const;
    std::shared_ptr<DVDPageItem> currentItem() const;

    // "Edit Frame" for titles, "Edit Text" for static texts, "Edit" otherwise.
    QString controlEditTitle() const;
    // A title with a sub-menu page; never a static text.
    bool controlGotoSubMenuEnable() const;

    // Refreshes the captions and enabling from the current item, then lays the buttons out.
    void flushControlViewButtonEnable();
    void flushButtonFrameInView();

    void editButtonAction();
    void gotoSubmenuAction();

    // Move the title or button editor (resp. the static-text window) 50 points right of the
    // item on the screen, or flush with the main screen's right edge.
    void resetWndFrame();
    void resetStaticTextWndFrame();

    QPushButton* editButton() const { return m_editButton; }
    QPushButton* menuButton() const { return m_menuButton; }

    // The bar's place in page units (y up), as the pane set it.
    QRectF pageFrame() const { return m_pageFrame; }
    void setPageFrame(const QRectF& frame);

    // The buttons' pictures, drawn here: "ItemEdit" and "ItemSubMenu"; null for other names.
    static QImage namedImage(const QString& name);

private:
    void placeWindowBesideItem(QWidget* window);
    double pageScale() const;

    QPointer<QPushButton> m_editButton;
    QPointer<QPushButton> m_menuButton;
    // Button frames in bar units, as laid out for a 257 x 40 bar.
    QRectF m_editFrame { 3, 5, 110, 30 };
    QRectF m_menuFrame { 116, 5, 138, 30 };
    QRectF m_pageFrame;
};

#include "View/ListEditView/ListBackgroundViews.h"

#include <QMouseEvent>

ListEditBackgourndView::ListEditBackgourndView(QWidget* parent)
    : KZUIMidBackView(parent)
{
    // Taking the focus on a click is what ends an edit in a text field.
    setFocusPolicy(Qt::ClickFocus);
}

void ListEditBackgourndView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

ListUpBgView::ListUpBgView(QWidget* parent)
    : KZUITopBackView(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void ListUpBgView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

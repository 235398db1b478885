// For the views that take the focus from a field being edited when clicked: a shown window of a
// line field above such a view, the field holding the focus.
#pragma once

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace focusfixtures {

template <class View> class FieldAboveView {
public:
    FieldAboveView()
    {
        auto* layout = new QVBoxLayout(&window);
        view->setMinimumSize(40, 40);
        layout->addWidget(field);
        layout->addWidget(view);
        window.show();
        field->setFocus();
    }

    QWidget window;
    QLineEdit* field = new QLineEdit;
    View* view = new View;
};

} // namespace focusfixtures

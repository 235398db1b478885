// The crop rectangles' shared set-up: a view over the whole of a white 400 x 300 ground, so
// that what the rectangle paints shows against a known colour.
#pragma once

#include "support/RectExpectations.h"

#include <QPalette>
#include <QWidget>

#include <memory>

namespace cropfixtures {

using testsupport::expectRect;

// The view is made on the ground; the ground is shown once the view is set up.
template <class View> View* viewOnWhiteGround(std::unique_ptr<QWidget>& ground)
{
    ground = std::make_unique<QWidget>();
    ground->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    ground->setPalette(palette);
    ground->resize(400, 300);
    auto* view = new View(ground.get());
    view->setGeometry(0, 0, 400, 300);
    return view;
}

} // namespace cropfixtures

/*
 * Paints the button overlays of a disc menu into the current graphics context. A factory
 * registered at static initialisation supplies this generator; drawDVDMenuImageSize() then picks a
 * colour by image name and fills the paths that buttonShapes() derives from the menu page's
 * elements. Border colours and width are read from the current project's disc at each call, so a
 * context must be current before drawing.
 */
#include "DVDProduction/DVDMenuImageGeneratorCustomImage.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLDrawing.h"
#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuItem.h"
#include "DVDLibrary/DVDMenuMake.h"
#include "DVDLibrary/DVDMenuPage.h"
#include "DVDProduction/ProductionProject.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Every generator the authoring library makes from now on is ours.
const bool kInstalled = [] {
    DVDMenuImageGenerator::setFactory([] { return std::make_shared<DVDMenuImageGeneratorCustomImage>(); });
    return true;
}();

std::shared_ptr<DVDResource> projectDisc()
{
    return production::ProjectReader::current()->dvd();
}

// The styled text behind a text item, whichever page model the item comes from.
pf::ObjectRef textSourceOf(const pf::ObjectRef& item)
{
    if (auto* pageItem = dynamic_cast<DVDPageItem*>(item.get()))
        return pageItem->textSource();
    if (auto* menuItem = dynamic_cast<DVDMenuItem*>(item.get()))
        return menuItem->textSource();
    return nullptr;
}

double finiteOr(double value, double fallback)
{
    // Replaces NaN and infinity before the later min and max limits, since NaN fails every
    // comparison and its effect there would depend on argument order.
    return std::isfinite(value) ? value : fallback;
}

} // namespace

DVDMenuImageGeneratorCustomImage::DVDMenuImageGeneratorCustomImage()
{
    (void)kInstalled;
}

DVDMenuImageGeneratorCustomImage::~DVDMenuImageGeneratorCustomImage() = default;

QColor DVDMenuImageGeneratorCustomImage::getMenuItemImageDrawDVDBorderColor() const
{
    const auto disc = projectDisc();
    // The invalid colour returned without a disc is what makes the drawing code choose its own
    // default.
    return disc ? disc->borderColor() : QColor();
}

QColor DVDMenuImageGeneratorCustomImage::getMenuItemImageDrawDVDBorderFillColor() const
{
    const auto disc = projectDisc();
    return disc ? disc->fillColor() : QColor();
}

double DVDMenuImageGeneratorCustomImage::getMenuItemImageDrawDVDBorderWidth() const
{
    const auto disc = projectDisc();
    return disc ? disc->borderWidth() : 0;
}

DVDMenuImageGeneratorCustomImage::Shapes DVDMenuImageGeneratorCustomImage::buttonShapes() const
{
    Shapes shapes;
    // Overlapping buttons add up rather than cancel.
    shapes.outer.setFillRule(Qt::WindingFill);
    shapes.inner.setFillRule(Qt::WindingFill);
    const pf::ObjectRef page = menu();
    // Without a menu page both paths stay empty, so filling them draws nothing.
    auto* menuPage = dl::as<DVDMenuPage>(page);
    if (!menuPage)
        return shapes;
    const QSizeF menuSize = menuPage->menuSize();
    const QSizeF frameSize = getDVDVideoFormatSize();
    // A negative or unreadable width draws no ring rather than a shape larger than its button.
    const double borderWidth = std::max(0.0, std::trunc(finiteOr(getMenuItemImageDrawDVDBorderWidth(), 0)));

    for (const pf::ObjectRef& item : menuPage->items()) {
        auto* element = dl::as<DVDMenuElement>(item);
        if (!element || !element->isValid() || element->isStaticItem())
            continue;
        // Scales the frame from menu to video size, then grows it by one pixel on each side.
        const QRectF r = DVDMenuMake::scaleRect(element->frame(), menuSize, frameSize).adjusted(-1, -1, 1, 1);
        if (!r.isValid())
            continue;
        // The ring takes at most 30% of either side, in whole pixels, so an inside always remains.
        // With a border width of 10, a 102 x 22 button gets w = 6 (0.3 x 22 = 6.6), leaving 90 x
        // 10.
        double w = std::trunc(std::min(borderWidth, 0.3 * r.width()));
        w = std::trunc(std::min(w, 0.3 * r.height()));
        const QRectF insideRect = r.adjusted(w, w, -w, -w);

        double radius = finiteOr(element->roundValue(), 0);
        if (element->isTextItem()) {
            // Text items ignore roundValue(). Their backgroundRadius is a fraction of half the
            // shorter side: 0.5 on a 102 x 22 button gives 5.5, and no styled text gives square
            // corners.
            radius = 0;
            if (const auto text = textSourceOf(item))
                radius = std::min(r.width(), r.height())
                    * finiteOr(text->valueForKey(QStringLiteral("backgroundRadius")).toDouble(), 0) * 0.5;
        }
        if (radius > 0.9) {
            radius = std::min({ radius, 0.5 * r.width(), 0.5 * r.height() });
            shapes.outer.addRoundedRect(r, radius, radius);
            // Taking the ring width off the radius keeps the ring even around the corners: radius
            // 8 with w = 6 leaves 2, while radius 4 leaves 0, a square inside corner.
            const double insideRadius = std::max(radius - w, 0.0);
            shapes.inner.addRoundedRect(insideRect, insideRadius, insideRadius);
        } else {
            shapes.outer.addRect(r);
            shapes.inner.addRect(insideRect);
        }
    }
    return shapes;
}

void DVDMenuImageGeneratorCustomImage::drawDVDMenuImageSize(const QSizeF&, const QString& name)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter)
        return;
    const bool highlight = name == QLatin1String("menu_highlight");
    const bool select = name == QLatin1String("menu_select");
    const bool image = name == QLatin1String("menu_image");
    if (!highlight && !select && !image)
        return;

    // This faint white remains only for menu_image; the other two names replace it below.
    QColor colour = QColor::fromRgbF(1, 1, 1, 0.07f);
    if (highlight) {
        colour = getMenuItemImageDrawDVDBorderColor();
        if (!colour.isValid())
            colour = QColor::fromRgbF(0.2f, 0.2f, 0.7f, 0.7f);
    } else if (select) {
        colour = QColor::fromRgbF(0, 0, 0, 0.35f);
    }

    // Shapes are built from the lower left; the bitmap counts rows from the top.
    const double height = dl::deviceHeight(painter);
    // Maps y to height - y, so at height 480 a shape point at y = 100 lands on row 380.
    const QTransform flip(1, 0, 0, -1, 0, height);

    painter->save();
    // Without antialiasing, edge pixels carry just the chosen colours and no blends.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    if (image) {
        // menu_image gets a single pixel and no button shapes.
        painter->fillRect(dl::toDevice(QRectF(200, 200, 1, 1), height), colour);
        painter->restore();
        return;
    }
    const Shapes shapes = buttonShapes();
    const QPainterPath outer = flip.map(shapes.outer);
    // For menu_select this is the whole drawing, inside included.
    painter->fillPath(outer, colour);
    if (highlight) {
        const QPainterPath inner = flip.map(shapes.inner);
        // Clear makes the inside transparent whatever the brush colour, which leaves the border
        // ring.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillPath(inner, Qt::black);
        if (getMenuItemImageDrawUseFill()) {
            // Without a fill colour of its own the inside takes the border colour.
            QColor fill = getMenuItemImageDrawDVDBorderFillColor();
            if (!fill.isValid())
                fill = colour;
            // Source writes the fill with its own alpha instead of blending it.
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->fillPath(inner, fill);
        }
    }
    // Also puts back the composition mode, so the caller's painter isn't left in Clear or Source.
    painter->restore();
}

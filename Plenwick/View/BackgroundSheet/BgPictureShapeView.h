// The crop rectangle over the still-picture canvas of the background-picture sheet: four corner
// handles and a move, locked to the disc's aspect (16:9 or 4:3, read from the sheet at every
// use), kept inside the canvas rectangle and never smaller than 40 points wide. It covers its
// canvas and shares its coordinates; after every drag step it tells the canvas, which writes
// the rectangle back into the sheet in picture coordinates.
#pragma once

#include "View/BackgroundSheet/CropRectView.h"

#include <memory>

class BackgroundPictureWindowController;
class BgPictureCanvasView;

class BgPictureShapeView : public CropRectView {
    Q_OBJECT

public:
    // The whole rectangle; 11 is offered but no press produces it.
    static constexpr unsigned kMoveKind = 10;
    static constexpr double kHandleSide = 6;
    static constexpr double kMinWidth = 40;

    explicit BgPictureShapeView(QWidget* parent = nullptr);

    BgPictureCanvasView* canvasView() const;
    static std::shared_ptr<BackgroundPictureWindowController> controller();
    static constexpr double canvasScale() { return 1.0; }
    // Width over height of the rectangle: 16/9 on a 16:9 disc, else 4/3.
    float dvdScale() const;
    // The canvas rectangle of the canvas, which limits every drag.
    QRectF canvasRect() const;

    unsigned moveKind() const override { return kMoveKind; }
    bool acceptDragTypeByMedia(unsigned kind) const;
    bool allowDragType(unsigned kind) const override { return acceptDragTypeByMedia(kind); }
    // The point of a kind on the rectangle's border itself.
    static QPointF dragPointFromDragType(unsigned kind, const QRectF& rect);
    QPointF dragTypeOriginPoint(unsigned kind) const;
    // A 6 x 6 square centred on the border point (half outside the rectangle), the rectangle
    // for a move, empty otherwise.
    QRectF makeRectForDragType(unsigned kind) const override;
    // At least 40 wide and 40 / dvdScale high, at most the canvas rectangle, moved onto it.
    QRectF boundLimits(const QRectF& rect) const;

    // One drag step between two canvas points from the rectangle at the press; sets the
    // rectangle and tells the canvas.
    void doDragActionForOrigin(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old);
    // Passes the change on to the canvas.
    void playerCropDidChanged();

protected:
    QRectF dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old) override;
    void drawCrop(QPainter& painter) override;

private:
    QRectF step(unsigned kind, const QPointF& d, const QRectF& old) const;
};

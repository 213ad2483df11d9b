// Outline constructors on QPainterPath (polygons, triangles, a block arrow, rounded rectangles,
// capsules, jagged pills and ovals) and the inside stroke; all in y-up coordinates.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>

class QPainter;
class QPen;

// Directions of triangles and arrows.
enum class LWPointing : int64_t { Up = 0, Down = 1, Left = 2, Right = 3 };
// Rectangle edges, numbered as the original platform numbers them.
enum class LWRectEdge : uint64_t { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

// Bits of the capsule's end mask.
enum : int64_t { LWCapsuleRoundLeft = 1, LWCapsuleRoundRight = 2 };

// Regular n-gon inscribed in the circle of radius r about the origin, first vertex (0, r), then
// clockwise. Fewer than 3 sides, or a radius that is not finite, give an empty path.
QPainterPath bezierPathWithSides(uint64_t sides, double radius);
// The same n-gon scaled separately in x and y to the rectangle's width and height, centred on the origin.
QPainterPath bezierPathWithSides(uint64_t sides, const QRectF& rect);
// Regular n-gon about `center`, vertex i at i·360/n degrees counter-clockwise from +x; closed.
// Fewer than 3 sides give an empty path.
QPainterPath bezierPathWithPolygonAt(QPointF center, double radius, int32_t sides);

// Closed isosceles triangle filling the rectangle, pointing in the direction (other values: up).
QPainterPath bezierPathWithTriangleInRect(const QRectF& rect, LWPointing pointing);
// Open triangle (three points, two lines) whose base lies on the edge (other values: MinY).
QPainterPath bezierPathWithTriangleInRect(const QRectF& rect, LWRectEdge edge);

// Closed block arrow filling the rectangle. The head spans the rectangle across and is `headLength`
// long; `tailWidth` is the inset of the tail: its sides lie tailWidth/2 inside the rectangle's sides.
// Both are clamped to the rectangle; an empty rectangle or non-finite input gives an empty path.
QPainterPath bezierPathWithArrowInRect(const QRectF& rect, double headLength, double tailWidth,
                                       LWPointing pointing);

// Appends a rounded rectangle running counter-clockwise from the middle of the top side; the radius
// is clamped to half the smaller side; 0 or less appends the plain rectangle, an empty rectangle nothing.
void appendBezierPathWithRoundedRectangle(QPainterPath& path, const QRectF& rect, double radius);
QPainterPath bezierPathWithRoundedRectangle(const QRectF& rect, double radius);
// Rounded rectangle made of four arcs about the corners of the rectangle inset by the radius.
QPainterPath bezierPathWithRoundRectInRect(const QRectF& rect, double radius);
// Rounded rectangle with half the smaller side as radius.
QPainterPath bezierPathWithCapsule(const QRectF& rect);
// Rectangle whose left and right ends (LWCapsuleRoundLeft, LWCapsuleRoundRight) are rounded with half
// the height as radius (at most half the width). An empty rectangle gives an empty path.
QPainterPath bezierPathWithCapsule(const QRectF& rect, int64_t roundEnds);

// Strokes the path with the pen so that the visible line (the pen's width) lies inside the path,
// clipped also to `within` when that has a width and a height.
void strokeInsideWithinRect(const QPainterPath& path, QPainter& painter, const QPen& pen, const QRectF& within);
void strokeInside(const QPainterPath& path, QPainter& painter, const QPen& pen);

// Pill whose outline zig-zags between the shape's edge and one tooth inside it; the rectangle is grown
// by the tooth spacing. A small spacing gives a plain rounded rectangle; an empty rectangle an empty path.
QPainterPath bezierPathWithJaggedPillInRect(const QRectF& rect, double spacing);
// The same for an oval; small shapes or spacings give a plain ellipse.
QPainterPath bezierPathWithJaggedOvalInRect(const QRectF& rect, double spacing);

// The steps of the jagged shapes, exposed for their tests.
namespace LWZig {

// Limits the spacing to a quarter of the smaller radius, grows the rectangle by it on every side
// and scales the radii with it (all written back); answers the grown rectangle.
QRectF validRectWithRect(const QRectF& rect, double& a, double& b, double& spacing);

// Teeth along a straight edge of `length` with teeth `step` apart: the edge is extended by `extra`
// to a whole number of steps (no extension for an exact multiple).
struct EdgeTeeth {
  int64_t count = 0;
  double extra = 0;
};
EdgeTeeth edgeTeeth(double length, double step);

// Appends `teeth` zig-zags from the current point to `target`, tips `height` to the left of the
// direction of travel (inward for a counter-clockwise outline). Nothing for an empty path, no
// teeth or a zero-length line.
void jaggedLineToPoint(QPainterPath& path, QPointF target, uint32_t teeth, double height);

// The jagged rounded rectangle with corner radii a and b (clamped to half the sides) and tooth
// spacing; an empty path for non-positive radii or spacing.
QPainterPath bezierPathWithJaggedRoundedRectInRect(const QRectF& rect, double a, double b, double spacing);

}  // namespace LWZig

// Points, sizes and the arithmetic of rectangles that laying out and clipping need.
#pragma once

#include <algorithm>

#include "common/rect.h"

namespace ovx {

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};

constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

constexpr Rect rect_at(Point corner, Size size) {
    return {corner.x, corner.y, corner.x + size.width, corner.y + size.height};
}

constexpr Point top_left(const Rect& r) { return {r.left, r.top}; }
constexpr Size size_of(const Rect& r) { return {r.width(), r.height()}; }
constexpr bool rect_contains(const Rect& r, Point p) { return rect_contains(r, p.x, p.y); }

constexpr Rect moved(const Rect& r, Point by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }
constexpr Rect shrunk(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

constexpr Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Where something of that size starts in the middle of `r`. Halves round down.
constexpr Point centred(Size size, const Rect& r) {
    return {r.left + ((r.width() - size.width) >> 1), r.top + ((r.height() - size.height) >> 1)};
}

}  // namespace ovx

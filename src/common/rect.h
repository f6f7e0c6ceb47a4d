// Rectangles, and the accumulator that collects what must be redrawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace ovx {

// `right` and `bottom` lie just outside.
struct Rect {
    int32_t left, top, right, bottom;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

constexpr bool rect_contains(const Rect& rect, int32_t x, int32_t y) {
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// The index of the first rectangle that contains the point, or -1.
constexpr int rect_find(std::span<const Rect> rects, int32_t x, int32_t y) {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rect_contains(rects[i], x, y)) return static_cast<int>(i);
    }
    return -1;
}

constexpr bool rect_overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Grows `a` to include `b`.
constexpr void rect_union(Rect& a, const Rect& b) {
    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Visits what `hole` leaves of `whole`: the bands above it, to its left, to its right and below it.
template <class Visitor>
void rect_subtract(const Rect& hole, const Rect& whole, Visitor visit) {
    const int32_t top = std::max(hole.top, whole.top);
    const int32_t bottom = std::min(hole.bottom, whole.bottom);
    const Rect bands[] = {
        {whole.left, whole.top, whole.right, std::min(hole.top, whole.bottom)},
        {whole.left, top, std::min(hole.left, whole.right), bottom},
        {std::max(hole.right, whole.left), top, whole.right, bottom},
        {whole.left, std::max(hole.bottom, whole.top), whole.right, whole.bottom},
    };
    for (const Rect& band : bands) {
        if (!band.empty()) visit(band);
    }
}

struct RectAccumulator {
    static constexpr int32_t unbounded = -1;

    int32_t count = 0;  // of the rectangles added
    Rect bounds{};
};

constexpr void rect_accum_reset(RectAccumulator& accumulator) { accumulator.count = 0; }

// Null stands for everything.
constexpr void rect_accum_add(RectAccumulator& accumulator, const Rect* rect) {
    if (!rect || accumulator.count == RectAccumulator::unbounded) {
        accumulator.count = RectAccumulator::unbounded;
    } else if (accumulator.count++ == 0) {
        accumulator.bounds = *rect;
    } else {
        rect_union(accumulator.bounds, *rect);
    }
}

// Null when the accumulator is empty or unbounded.
constexpr const Rect* rect_accum_get(const RectAccumulator& accumulator) {
    return accumulator.count > 0 ? &accumulator.bounds : nullptr;
}

}  // namespace ovx

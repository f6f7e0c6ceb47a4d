/*
 * Tests the small shared helpers: the record array, rectangles, packed decimals and random
 * numbers. The array test depends on its order, since each step uses the items and addresses left
 * by the one before. The rectangle tests treat right and bottom as exclusive throughout.
 */
#include <vector>

#include <gtest/gtest.h>

#include "common/bcd.h"
#include "common/random.h"
#include "common/recarray.h"
#include "common/rect.h"

namespace ovx {
namespace {

TEST(RecordArray, ItemsStayWhereTheyAre) {
    auto array = recarray_create<int>(4);
    // The pointer is kept while the array grows from one item to 100, far beyond the 4 it was
    // created with.
    const int* const first = &recarray_append(array, 0);
    for (int i = 1; i < 100; ++i) recarray_append(array, i);
    EXPECT_EQ(recarray_get(array, 0), first);
    EXPECT_EQ(recarray_get(array, 100), nullptr);
    EXPECT_EQ(recarray_index_of(array, recarray_find(array, [](int item) { return item > 41; })), 42);
    // An address inside an item, but not at its start, has no index.
    EXPECT_EQ(recarray_index_of(array, reinterpret_cast<const char*>(first) + 1), -1);

    recarray_clear(array);
    EXPECT_EQ(recarray_count(array), 0u);
    // Clearing keeps the storage, so the first item returns to its old address. After destroying,
    // the array can be appended to again.
    EXPECT_EQ(&recarray_append(array), first);
    recarray_destroy(array);
    EXPECT_EQ(recarray_append(array, 7), 7);
}

TEST(Rect, RightAndBottomLieOutside) {
    const Rect rects[] = {{0, 0, 10, 10}, {10, 0, 20, 10}};
    EXPECT_EQ(rect_find(rects, 9, 9), 0);
    EXPECT_EQ(rect_find(rects, 10, 0), 1);
    EXPECT_EQ(rect_find(rects, 5, 10), -1);
    EXPECT_FALSE(rect_overlaps(rects[0], rects[1]));
    EXPECT_TRUE(rect_overlaps(rects[0], {9, 9, 11, 11}));
}

// The order is part of the contract: above, left, right, below. The bands above and below take the
// full width and the side ones just the height of the hole, so none overlap.
TEST(Rect, SubtractsIntoBands) {
    const struct {
        Rect hole;
        std::vector<Rect> bands;
    } cases[] = {
        {{5, 5, 10, 10}, {{0, 0, 20, 5}, {0, 5, 5, 10}, {10, 5, 20, 10}, {0, 10, 20, 20}}},
        {{30, 30, 40, 40}, {{0, 0, 20, 20}}},
        {{-9, -9, -5, 40}, {{0, 0, 20, 20}}},
        {{-1, -1, 21, 21}, {}},
    };
    for (const auto& c : cases) {
        std::vector<Rect> bands;
        rect_subtract(c.hole, {0, 0, 20, 20}, [&](const Rect& band) { bands.push_back(band); });
        EXPECT_EQ(bands, c.bands);
    }
}

TEST(Rect, AccumulatesUntilUnbounded) {
    const Rect a{1, 2, 5, 5}, b{10, 10, 20, 20};
    RectAccumulator dirty;
    rect_accum_add(dirty, &a);
    rect_accum_add(dirty, &b);
    EXPECT_EQ(*rect_accum_get(dirty), (Rect{1, 2, 20, 20}));
    // Null stands for an unbounded area. It swallows later rectangles, and only a reset ends it.
    rect_accum_add(dirty, nullptr);
    rect_accum_add(dirty, &a);
    EXPECT_EQ(rect_accum_get(dirty), nullptr);
    rect_accum_reset(dirty);
    rect_accum_add(dirty, &b);
    EXPECT_EQ(*rect_accum_get(dirty), b);
}

TEST(Numbers, PackedDecimalAndRandom) {
    EXPECT_EQ(bcd_from_byte(59), 0x59);
    EXPECT_EQ(bcd_to_byte(0x59), 59);
    rand_seed(1);
    EXPECT_EQ(rand_next(), 41);
}

}  // namespace
}  // namespace ovx

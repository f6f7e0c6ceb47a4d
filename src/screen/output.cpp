#include "screen/output.h"

#include <algorithm>
#include <type_traits>

#include "common/bytes.h"
#include "screen/palette.h"

namespace ovx {
namespace {

// ---- What a line shows

// The blocks of a line from `first` up to `end`.
struct BlockSpan {
    int first, end;
};

// A line as indexes into a stretch of the host palette.
struct IndexedLine {
    const LayerLine& indexes;
    const PaletteColour* colours;

    IndexedLine(const LayerLine& line, uint32_t first_colour) : indexes(line), colours(&host_palette[first_colour]) {}
};

// The sources of what lines show. Each makes the span of a line, in `scratch` if no layer holds it as it is. One that
// puts text over something else names the source that shows the same where the text line is blank.

constexpr LayerLine empty_line{};

struct Black {
    using WithoutText = Black;
    static IndexedLine line(const Layer&, int, BlockSpan, LayerLine&) {
        return {empty_line, palette_index::black_text};
    }
};

struct Background {
    using WithoutText = Background;
    static IndexedLine line(const Layer&, int, BlockSpan, LayerLine&) { return {empty_line, palette_index::odd_text}; }
};

struct OneLayer {
    using WithoutText = OneLayer;
    static IndexedLine line(const Layer& layer, int y, BlockSpan, LayerLine&) {
        return {layer[y], palette_index::layers};
    }
};

// A graphics layer alone: colours 0-15, so that two pixels make one index of a byte.
struct GraphicsAlone : OneLayer {
    using WithoutText = GraphicsAlone;
};

struct DimmedGraphics {
    using WithoutText = DimmedGraphics;
    static IndexedLine line(const Layer& graphics, int y, BlockSpan, LayerLine&) {
        return {graphics[y - 1], palette_index::dimmed};
    }
};

// Makes a span of a line from the text and one other.
const LayerLine& combine(LayerLine& __restrict result, const LayerLine& text, const LayerLine& other, BlockSpan span,
                         auto operation) {
#pragma GCC unroll 2
    for (int block = span.first; block < span.end; ++block) {
        const int first = block * block_groups;
#pragma GCC unroll 4
        for (int i = first; i < first + block_groups; ++i)
            result.groups[i] = operation(text.groups[i], other.groups[i]);
    }
    return result;
}

// 1-8 for the text colours, and 0 where there is no text.
constexpr PixelGroup odd_text_indexes(PixelGroup text) { return text >> 4; }

struct TwoLayers {
    using WithoutText = GraphicsAlone;
    static IndexedLine line(const Layer& graphics, int y, BlockSpan span, LayerLine& scratch) {
        const auto overlay = [](PixelGroup text, PixelGroup under) { return text | under; };
        return {combine(scratch, text_layer[y], graphics[y], span, overlay), palette_index::layers};
    }
};

struct TextAlone {
    using WithoutText = Background;
    static IndexedLine line(const Layer&, int y, BlockSpan span, LayerLine& scratch) {
        const auto convert = [](PixelGroup text, PixelGroup) { return odd_text_indexes(text); };
        return {combine(scratch, text_layer[y], empty_line, span, convert), palette_index::odd_text};
    }
};

struct TextOnDimmedGraphics {
    using WithoutText = DimmedGraphics;
    static IndexedLine line(const Layer& graphics, int y, BlockSpan span, LayerLine& scratch) {
        const auto overlay = [](PixelGroup text, PixelGroup under) {
            const PixelGroup indexes = odd_text_indexes(text);
            const PixelGroup has_text = ((indexes + all_pixels(15)) >> 4 & all_pixels(1)) * 0xFF;
            return indexes | ((under + all_pixels(palette_index::dimmed)) & ~has_text);
        };
        return {combine(scratch, text_layer[y], graphics[y - 1], span, overlay), palette_index::odd_text};
    }
};

template <class Even, class Odd>
struct ByTurns {
    using WithoutText = ByTurns<typename Even::WithoutText, typename Odd::WithoutText>;
    static IndexedLine line(const Layer& layer, int y, BlockSpan span, LayerLine& scratch) {
        return y % 2 ? Odd::line(layer, y, span, scratch) : Even::line(layer, y, span, scratch);
    }
};

// ---- Writing it

// A line of the display whose pixels all lie on 16-bit boundaries, as they do when the lock's address and steps are
// even. Each pixel is then one store.
class AlignedDisplayLine {
public:
    static bool suits(const DisplayLock& lock) {
        return reinterpret_cast<uintptr_t>(lock.pixels) % alignof(uint16_t) == 0 && lock.x_step % 2 == 0 &&
               lock.y_step % 2 == 0;
    }

    AlignedDisplayLine(const ScreenDrawContext& context, int y)
        : first_(reinterpret_cast<uint16_t*>(context.pixels + y * context.y_step)), step_(context.x_step / 2) {}

    void put(ptrdiff_t x, PaletteColour colour) const { first_[x * step_] = static_cast<uint16_t>(colour); }

private:
    uint16_t* first_;
    ptrdiff_t step_;  // in pixels
};

// Any other line of the display.
class DisplayLine {
public:
    DisplayLine(const ScreenDrawContext& context, int y)
        : first_(context.pixels + y * context.y_step), step_(context.x_step) {}

    void put(ptrdiff_t x, PaletteColour colour) const {
        store_le<uint16_t>(first_ + x * step_, static_cast<uint16_t>(colour));
    }

private:
    uint8_t* first_;
    ptrdiff_t step_;
};

template <class Display>
void put_span(const Display& display, const IndexedLine& line, int x, int end) {
    const uint8_t* indexes = line.indexes.pixels();
    for (; x + group_width <= end; x += group_width) {
#pragma GCC unroll 8
        for (int i = 0; i < group_width; ++i) display.put(x + i, line.colours[indexes[x + i]]);
    }
    for (; x < end; ++x) display.put(x, line.colours[indexes[x]]);
}

// How the display puts two neighbouring pixels in one aligned 32-bit word, the first in the low half: along a line
// when the x step is one pixel, or across two lines when the y step is, as on a display turned on its side.
enum class PixelPairs : uint8_t { none, along_lines, across_lines };

PixelPairs pixel_pairs(const DisplayLock& lock) {
    if (reinterpret_cast<uintptr_t>(lock.pixels) % alignof(uint32_t)) return PixelPairs::none;
    if (lock.x_step == sizeof(uint16_t) && lock.y_step % alignof(uint32_t) == 0) return PixelPairs::along_lines;
    if (lock.y_step == sizeof(uint16_t) && lock.x_step % alignof(uint32_t) == 0) return PixelPairs::across_lines;
    return PixelPairs::none;
}

// The colours of two graphics pixels by the index (first | second << 4), made when a draw first needs them.
class PairColours {
public:
    const std::array<uint32_t, 256>& get() {
        if (!made_) {
            const PaletteColour* colours = &host_palette[palette_index::layers];
            for (uint32_t pair = 0; pair < words_.size(); ++pair) {
                words_[pair] = (colours[pair & 0x0F] & 0xFFFF) | (colours[pair >> 4] & 0xFFFF) << 16;
            }
            made_ = true;
        }
        return words_;
    }

private:
    std::array<uint32_t, 256> words_;
    bool made_ = false;
};

// A span of a line from `x`, which is even, at two pixels a store.
void put_span_in_pairs(const ScreenDrawContext& context, int y, const IndexedLine& line, int x, int end) {
    const uint8_t* indexes = line.indexes.pixels();
    const PaletteColour* colours = line.colours;
    uint8_t* word = context.pixels + y * context.y_step + x * context.x_step;
    const auto put_pair = [&](int first) {
        store_aligned_le<uint32_t>(word, colours[indexes[first]] | colours[indexes[first + 1]] << 16);
        word += sizeof(uint32_t);
    };
    for (; x + 2 * block_width <= end; x += 2 * block_width) {
#pragma GCC unroll 32
        for (int i = 0; i < 2 * block_width; i += 2) put_pair(x + i);
    }
    if (x + block_width <= end) {
#pragma GCC unroll 16
        for (int i = 0; i < block_width; i += 2) put_pair(x + i);
        x += block_width;
    }
    for (; x + 2 <= end; x += 2) put_pair(x);
    if (x < end) AlignedDisplayLine(context, y).put(x, colours[indexes[x]]);
}

// The graphics of a line from `x`, a multiple of 8, to `end` at two pixels a store.
void put_pairs_along(const ScreenDrawContext& context, int y, const LayerLine& graphics, PairColours& pairs, int x,
                     int end) {
    const auto& words = pairs.get();
    uint8_t* word = context.pixels + y * context.y_step + x * context.x_step;
    for (; x + group_width <= end; x += group_width, word += group_width * sizeof(uint16_t)) {
        const PixelGroup group = graphics.groups[x / group_width];
        const PixelGroup pair_indexes = group | group >> 4;  // in every other byte
#pragma GCC unroll 4
        for (int i = 0; i < group_width / 2; ++i) {
            store_aligned_le<uint32_t>(word + sizeof(uint32_t) * i, words[low_byte(pair_indexes >> 16 * i)]);
        }
    }
    AlignedDisplayLine display(context, y);
    for (; x < end; ++x) display.put(x, host_palette[palette_index::layers + graphics[x]]);
}

// The graphics of an even line and the line after it from `x` to `end`, two pixels above each other a store.
void put_pairs_across(const ScreenDrawContext& context, int y, const Layer& graphics, PairColours& pairs, int x,
                      int end) {
    const auto& words = pairs.get();
    const uint8_t* first = graphics[y].pixels() + x;
    const uint8_t* second = graphics[y + 1].pixels() + x;
    const ptrdiff_t step = context.x_step;
    uint8_t* word = context.pixels + y * context.y_step + x * step;
    for (; x + 4 <= end; x += 4, first += 4, second += 4) {
        const uint32_t pair_indexes = load_aligned_le<uint32_t>(first) | load_aligned_le<uint32_t>(second) << 4;
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i, word += step) {
            store_aligned_le<uint32_t>(word, words[low_byte(pair_indexes >> 8 * i)]);
        }
    }
    for (; x < end; ++x, word += step) store_aligned_le<uint32_t>(word, words[*first++ | *second++ << 4]);
}

using enum LineMode;

template <class Display, class Source, LineMode mode, PixelPairs pairing>
void put_blocks(ScreenDrawContext& context, int y, BlockSet blocks, LayerLine& scratch, PairColours& pairs) {
    if constexpr (std::is_same_v<Source, GraphicsAlone> && pairing == PixelPairs::along_lines && mode != doubled) {
        for_each_run(blocks, [&](int first, int after) {
            put_pairs_along(context, y, (*context.layer)[y], pairs, first * block_width,
                            std::min(after * block_width, context.width));
        });
        return;
    }
    for_each_run(blocks, [&](int first, int after) {
        const IndexedLine line = Source::line(*context.layer, y, {first, after}, scratch);
        const int x_end = std::min(after * block_width, context.width);
        constexpr int copies = mode == doubled ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            if constexpr (pairing == PixelPairs::along_lines) {
                put_span_in_pairs(context, copies * y + i, line, first * block_width, x_end);
            } else {
                put_span(Display(context, copies * y + i), line, first * block_width, x_end);
            }
        }
    });
}

// Draws the graphics blocks of an even line and the next at two pixels a store.
void put_shared_blocks(ScreenDrawContext& context, int y, BlockSet shared, PairColours& pairs) {
    for_each_run(shared, [&](int first, int after) {
        put_pairs_across(context, y, *context.layer, pairs, first * block_width,
                         std::min(after * block_width, context.width));
    });
}

// The spans of an even line and the line after it from `x` to `end`, two pixels above each other a store.
void put_spans_across(const ScreenDrawContext& context, int y, const IndexedLine& upper, const IndexedLine& lower,
                      int x, int end) {
    const uint8_t* first = upper.indexes.pixels() + x;
    const uint8_t* second = lower.indexes.pixels() + x;
    const PaletteColour *first_colours = upper.colours, *second_colours = lower.colours;
    const ptrdiff_t step = context.x_step;
    uint8_t* word = context.pixels + y * context.y_step + x * step;
    const auto put_pair = [&] {
        store_aligned_le<uint32_t>(word, first_colours[*first++] | second_colours[*second++] << 16);
        word += step;
    };
    const uint8_t* const last = first + (end - x);
#pragma GCC unroll 32
    while (first != last) put_pair();
}

// Draws the blocks of an even line and the next from `Source` at two pixels a store.
template <class Source>
void put_shared_spans(ScreenDrawContext& context, int y, BlockSet shared, LayerLine& upper_scratch,
                      LayerLine& lower_scratch) {
    for_each_run(shared, [&](int first, int after) {
        const IndexedLine upper = Source::line(*context.layer, y, {first, after}, upper_scratch);
        const IndexedLine lower = Source::line(*context.layer, y + 1, {first, after}, lower_scratch);
        put_spans_across(context, y, upper, lower, first * block_width, std::min(after * block_width, context.width));
    });
}

template <class Display, class Source, LineMode mode = normal, PixelPairs pairing = PixelPairs::none>
void output(ScreenDrawContext& context, int end) {
    using WithoutText = typename Source::WithoutText;
    constexpr bool pairs_across = pairing == PixelPairs::across_lines && mode == normal;
    alignas(16) LayerLine scratch, lower_scratch;
    PairColours pairs;
    for (int y = context.line; y < end; ++y) {
        BlockSet blocks = context.blocks[y];
        if (mode == lines200_dimmed && y % 2) blocks |= context.blocks[y - 1];
        if constexpr (pairs_across) {
            // The blocks that both lines draw, and among them those that both draw from the graphics alone.
            const BlockSet shared = y % 2 == 0 && y + 1 < end ? blocks & context.blocks[y + 1] : 0;
            if (shared) {
                BlockSet graphics_alone = 0;
                if constexpr (std::is_same_v<Source, GraphicsAlone>) {
                    graphics_alone = shared;
                } else if constexpr (std::is_same_v<WithoutText, GraphicsAlone>) {
                    graphics_alone = shared & ~(text_ink[y] | text_ink[y + 1]);
                }
                if (graphics_alone) put_shared_blocks(context, y, graphics_alone, pairs);
                if (shared & ~graphics_alone) {
                    put_shared_spans<Source>(context, y, shared & ~graphics_alone, scratch, lower_scratch);
                }
                blocks &= ~shared;
                context.blocks[y + 1] &= ~shared;
            }
        }
        if (!blocks) continue;

        if constexpr (std::is_same_v<Source, WithoutText>) {
            put_blocks<Display, Source, mode, pairing>(context, y, blocks, scratch, pairs);
        } else {
            if (const BlockSet inked = blocks & text_ink[y]) {
                put_blocks<Display, Source, mode, pairing>(context, y, inked, scratch, pairs);
            }
            if (const BlockSet blank = blocks & ~text_ink[y]) {
                put_blocks<Display, WithoutText, mode, pairing>(context, y, blank, scratch, pairs);
            }
        }
    }
    context.line = end;
}

template <class Display, PixelPairs pairing = PixelPairs::none>
constexpr ScreenOutputTable routines = [] {
    constexpr auto screen_out_blank = output<Display, Black, normal, pairing>;
    constexpr auto screen_out_blank_doubled = output<Display, Black, doubled, pairing>;
    constexpr auto screen_out_one_layer = output<Display, OneLayer, normal, pairing>;
    constexpr auto screen_out_graphics = output<Display, GraphicsAlone, normal, pairing>;
    constexpr auto screen_out_two_layers = output<Display, TwoLayers, normal, pairing>;
    constexpr auto screen_out_one_layer_200 = output<Display, ByTurns<OneLayer, TextAlone>, normal, pairing>;
    constexpr auto screen_out_graphics_200 = output<Display, ByTurns<OneLayer, Background>, normal, pairing>;
    constexpr auto screen_out_two_layers_200 = output<Display, ByTurns<TwoLayers, TextAlone>, normal, pairing>;
    constexpr auto screen_out_graphics_200_dim =
        output<Display, ByTurns<OneLayer, DimmedGraphics>, lines200_dimmed, pairing>;
    constexpr auto screen_out_two_layers_200_dim =
        output<Display, ByTurns<TwoLayers, TextOnDimmedGraphics>, lines200_dimmed, pairing>;
    constexpr auto screen_out_one_layer_doubled = output<Display, OneLayer, doubled, pairing>;
    constexpr auto screen_out_two_layers_doubled = output<Display, TwoLayers, doubled, pairing>;
    return ScreenOutputTable{{
        {screen_out_blank, screen_out_one_layer, screen_out_graphics, screen_out_two_layers},
        {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200, screen_out_two_layers_200},
        {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200_dim, screen_out_two_layers_200_dim},
        {screen_out_blank_doubled, screen_out_one_layer_doubled, screen_out_one_layer_doubled,
         screen_out_two_layers_doubled},
    }};
}();

}  // namespace

const ScreenOutputTable& screen_output_table(const DisplayLock& lock) {
    if (!AlignedDisplayLine::suits(lock)) return routines<DisplayLine>;
    switch (pixel_pairs(lock)) {
        case PixelPairs::along_lines: return routines<AlignedDisplayLine, PixelPairs::along_lines>;
        case PixelPairs::across_lines: return routines<AlignedDisplayLine, PixelPairs::across_lines>;
        case PixelPairs::none: break;
    }
    return routines<AlignedDisplayLine>;
}

}  // namespace ovx

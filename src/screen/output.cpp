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

struct DimmedGraphics {
    using WithoutText = DimmedGraphics;
    static IndexedLine line(const Layer& graphics, int y, BlockSpan, LayerLine&) {
        return {graphics[y - 1], palette_index::dimmed};
    }
};

// Makes a span of a line from the text and one other.
const LayerLine& combine(LayerLine& __restrict result, const LayerLine& text, const LayerLine& other, BlockSpan span,
                         auto operation) {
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
    using WithoutText = OneLayer;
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

using enum LineMode;

template <class Display, class Source, LineMode mode>
void put_blocks(ScreenDrawContext& context, int y, BlockSet blocks, LayerLine& scratch) {
    for_each_run(blocks, [&](int first, int after) {
        const IndexedLine line = Source::line(*context.layer, y, {first, after}, scratch);
        const int x_end = std::min(after * block_width, context.width);
        constexpr int copies = mode == doubled ? 2 : 1;
        for (int i = 0; i < copies; ++i) put_span(Display(context, copies * y + i), line, first * block_width, x_end);
    });
}

template <class Display, class Source, LineMode mode = normal>
void output(ScreenDrawContext& context, int end) {
    using WithoutText = typename Source::WithoutText;
    alignas(16) LayerLine scratch;
    for (int y = context.line; y < end; ++y) {
        BlockSet blocks = context.blocks[y];
        if (mode == lines200_dimmed && y % 2) blocks |= context.blocks[y - 1];
        if (!blocks) continue;

        if constexpr (std::is_same_v<Source, WithoutText>) {
            put_blocks<Display, Source, mode>(context, y, blocks, scratch);
        } else {
            put_blocks<Display, Source, mode>(context, y, blocks & text_ink[y], scratch);
            put_blocks<Display, WithoutText, mode>(context, y, blocks & ~text_ink[y], scratch);
        }
    }
    context.line = end;
}

template <class Display>
constexpr ScreenOutputTable routines = [] {
    constexpr auto screen_out_blank = output<Display, Black>;
    constexpr auto screen_out_blank_doubled = output<Display, Black, doubled>;
    constexpr auto screen_out_one_layer = output<Display, OneLayer>;
    constexpr auto screen_out_two_layers = output<Display, TwoLayers>;
    constexpr auto screen_out_one_layer_200 = output<Display, ByTurns<OneLayer, TextAlone>>;
    constexpr auto screen_out_graphics_200 = output<Display, ByTurns<OneLayer, Background>>;
    constexpr auto screen_out_two_layers_200 = output<Display, ByTurns<TwoLayers, TextAlone>>;
    constexpr auto screen_out_graphics_200_dim = output<Display, ByTurns<OneLayer, DimmedGraphics>, lines200_dimmed>;
    constexpr auto screen_out_two_layers_200_dim =
        output<Display, ByTurns<TwoLayers, TextOnDimmedGraphics>, lines200_dimmed>;
    constexpr auto screen_out_one_layer_doubled = output<Display, OneLayer, doubled>;
    constexpr auto screen_out_two_layers_doubled = output<Display, TwoLayers, doubled>;
    return ScreenOutputTable{{
        {screen_out_blank, screen_out_one_layer, screen_out_one_layer, screen_out_two_layers},
        {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200, screen_out_two_layers_200},
        {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200_dim, screen_out_two_layers_200_dim},
        {screen_out_blank_doubled, screen_out_one_layer_doubled, screen_out_one_layer_doubled,
         screen_out_two_layers_doubled},
    }};
}();

}  // namespace

const ScreenOutputTable& screen_output_table(const DisplayLock& lock) {
    return AlignedDisplayLine::suits(lock) ? routines<AlignedDisplayLine> : routines<DisplayLine>;
}

}  // namespace ovx

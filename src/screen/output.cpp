#include "screen/output.h"

#include "common/bytes.h"
#include "screen/expand.h"
#include "screen/palette.h"

namespace ovx {
namespace {

// ---- What a line shows

// A line as indexes into a stretch of the host palette.
struct IndexedLine {
    const LayerLine& indexes;
    const uint16_t* colours;

    IndexedLine(const LayerLine& line, uint32_t first_colour) : indexes(line), colours(&host_palette[first_colour]) {}
};

// `scratch` is for a line that no layer holds as it is.
using LineSource = IndexedLine (*)(const Layer& layer, int y, LayerLine& scratch);

constexpr LayerLine empty_line{};

IndexedLine black(const Layer&, int, LayerLine&) { return {empty_line, palette_index::black_text}; }
IndexedLine background(const Layer&, int, LayerLine&) { return {empty_line, palette_index::odd_text}; }
IndexedLine one_layer(const Layer& layer, int y, LayerLine&) { return {layer[y], palette_index::layers}; }
IndexedLine dimmed_graphics(const Layer& graphics, int y, LayerLine&) {
    return {graphics[y - 1], palette_index::dimmed};
}

// Makes a line from the text and one other, a group of pixels at a time, or more where the host can.
const LayerLine& combine(LayerLine& __restrict result, const LayerLine& text, const LayerLine& other, auto operation) {
#pragma GCC unroll 4
    for (size_t x = 0; x < result.size(); x += group_width) {
        store_le<PixelGroup>(&result[x], operation(load_le<PixelGroup>(&text[x]), load_le<PixelGroup>(&other[x])));
    }
    return result;
}

// 1-8 for the text colours, and 0 where there is no text.
constexpr PixelGroup odd_text_indexes(PixelGroup text) { return text >> 4; }

IndexedLine two_layers(const Layer& graphics, int y, LayerLine& scratch) {
    const auto overlay = [](PixelGroup text, PixelGroup under) { return text | under; };
    return {combine(scratch, text_layer[y], graphics[y], overlay), palette_index::layers};
}

IndexedLine text_alone(const Layer&, int y, LayerLine& scratch) {
    const auto convert = [](PixelGroup text, PixelGroup) { return odd_text_indexes(text); };
    return {combine(scratch, text_layer[y], empty_line, convert), palette_index::odd_text};
}

IndexedLine text_on_dimmed_graphics(const Layer& graphics, int y, LayerLine& scratch) {
    const auto overlay = [](PixelGroup text, PixelGroup under) {
        const PixelGroup indexes = odd_text_indexes(text);
        const PixelGroup has_text = ((indexes + all_pixels(15)) >> 4 & all_pixels(1)) * 0xFF;
        return indexes | ((under + all_pixels(palette_index::dimmed)) & ~has_text);
    };
    return {combine(scratch, text_layer[y], graphics[y - 1], overlay), palette_index::odd_text};
}

template <LineSource even, LineSource odd>
IndexedLine by_turns(const Layer& layer, int y, LayerLine& scratch) {
    return y % 2 ? odd(layer, y, scratch) : even(layer, y, scratch);
}

// ---- Writing it

void put_line(const ScreenDrawContext& context, int display_y, IndexedLine line) {
    uint8_t* const pixels = context.pixels + display_y * context.y_step;
    const ptrdiff_t step = context.x_step, width = context.width;
    const auto put = [&](ptrdiff_t x) { store_le<uint16_t>(pixels + x * step, line.colours[line.indexes[x]]); };

    ptrdiff_t x = 0;
    for (; x + group_width <= width; x += group_width) {
#pragma GCC unroll 8
        for (ptrdiff_t i = 0; i < group_width; ++i) put(x + i);
    }
    for (; x < width; ++x) put(x);
}

using enum LineMode;

template <LineSource source, LineMode mode = normal>
void output(ScreenDrawContext& context, int end) {
    alignas(16) LayerLine scratch;
    for (int y = context.line; y < end; ++y) {
        const bool repeats_marked_line = mode == lines200_dimmed && y % 2 && context.marks[y - 1];
        if (!context.marks[y] && !repeats_marked_line) continue;

        const IndexedLine line = source(*context.layer, y, scratch);
        constexpr int copies = mode == doubled ? 2 : 1;
        for (int i = 0; i < copies; ++i) put_line(context, copies * y + i, line);
    }
    context.line = end;
}

constexpr auto screen_out_blank = output<black>;
constexpr auto screen_out_blank_doubled = output<black, doubled>;
constexpr auto screen_out_one_layer = output<one_layer>;
constexpr auto screen_out_two_layers = output<two_layers>;
constexpr auto screen_out_one_layer_200 = output<by_turns<one_layer, text_alone>>;
constexpr auto screen_out_graphics_200 = output<by_turns<one_layer, background>>;
constexpr auto screen_out_two_layers_200 = output<by_turns<two_layers, text_alone>>;
constexpr auto screen_out_graphics_200_dim = output<by_turns<one_layer, dimmed_graphics>, lines200_dimmed>;
constexpr auto screen_out_two_layers_200_dim = output<by_turns<two_layers, text_on_dimmed_graphics>, lines200_dimmed>;
constexpr auto screen_out_one_layer_doubled = output<one_layer, doubled>;
constexpr auto screen_out_two_layers_doubled = output<two_layers, doubled>;

constexpr ScreenOutputTable routines = {{
    {screen_out_blank, screen_out_one_layer, screen_out_one_layer, screen_out_two_layers},
    {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200, screen_out_two_layers_200},
    {screen_out_blank, screen_out_one_layer_200, screen_out_graphics_200_dim, screen_out_two_layers_200_dim},
    {screen_out_blank_doubled, screen_out_one_layer_doubled, screen_out_one_layer_doubled,
     screen_out_two_layers_doubled},
}};

}  // namespace

const ScreenOutputTable& screen_output_table() { return routines; }

}  // namespace ovx

/*
 * Fills the sound board slot in two passes, both driven by one table of reset and bind functions.
 * fmboard_reset brings the shared latches, the register copies and the chips to common defaults,
 * and then lets the board's own reset override them. fmboard_bind must come after it, as it goes
 * by the type that the reset stored; it attaches the ports and adds the streams. A board's reset
 * may also register the callback through which fmboard_extension reaches it.
 */
#include "sound/boards/fmboard.h"

#include <algorithm>

#include "sound/beeper.h"
#include "sound/boards/amd98.h"
#include "sound/boards/board14.h"
#include "sound/boards/opn_boards.h"
#include "sound/boards/soundrom.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"
#include "sound/chips/psg.h"
#include "sound/chips/rhythm.h"

namespace ovx {
namespace {

// What opn_write_data2 leaves in the mask when 1Ch is written to the flag control register: ~1Ch =
// E3h, so the three maskable flags start hidden.
constexpr uint8_t status_mask_after_reset = 0xE3;

struct Board {
    SoundBoardType type;
    void (*reset)();
    void (*bind)();
};

// The first row is also what board_of falls back to, so it has to stay the empty slot. A null
// function means there is nothing to do, and both callers test for it.
constexpr Board boards[] = {
    {SoundBoardType::none, nullptr, nullptr},
    {SoundBoardType::pc9801_14, board14_reset, board14_bind},
    {SoundBoardType::pc9801_26k, board26k_reset, board26k_bind},
    {SoundBoardType::pc9801_86, board86_reset, board86_bind},
    {SoundBoardType::pc9801_86_adpcm, board86_reset, board86adpcm_bind},
    {SoundBoardType::pc9801_26k_86, board2686_reset, board2686_bind},
    {SoundBoardType::pc9801_118, board118_reset, board118_bind},
    {SoundBoardType::speak, speakboard_reset, speakboard_bind},
    {SoundBoardType::spark, sparkboard_reset, sparkboard_bind},
    {SoundBoardType::amd98, nullptr, amd98_bind},
};

FmBoardExtension extension_callback;

const Board& board_of(uint32_t type) {
    const auto* board = std::ranges::find(boards, type, [](const Board& b) { return static_cast<uint32_t>(b.type); });
    return board == std::end(boards) ? boards[0] : *board;
}

// Every operator as quiet and as quick as it can be, and every channel on both sides.
void fmboard_reset_opn_shadow(OpnRegisterCopy& copy) {
    std::fill(&copy[opn_reg::detune_multiple], &copy[opn_reg::envelope_type], 0xFF);
    // Four entries, because fmboard_restore_opn replays the copy from sides + 3 downward.
    std::fill_n(&copy[opn_reg::sides], 4, opn_side::both);
}

void reset_chips() {
    tone14_reset(tone14);
    opn_reset();
    opn_timer_reset(0);
    for (PsgState& psg : psgs) psg_reset(psg);
    rhythm_reset(rhythm);
    adpcmb_reset(adpcmb);
    pcm86_reset();
    cs4231_reset();
}

}  // namespace

void fmboard_reset(uint32_t type) {
    soundrom_reset();
    beep_reset();
    extension_callback = nullptr;

    fmboard = {};
    for (OpnRegisterCopy& copy : fmboard.copies) fmboard_reset_opn_shadow(copy);
    fmboard.copies[0][opna_id_register] = opna_id;
    fmboard.channel_count = opn_group_size;
    fmboard.status_mask = status_mask_after_reset;
    board14 = {};
    amd98 = {};
    reset_chips();

    // Has to follow the common defaults, since a board's reset overwrites some of them, such as
    // port_offset, channel_count and the extension callback.
    const Board& board = board_of(type);
    if (board.reset) board.reset();
    // Stores the type of the row that was found, not the argument, so an unknown code is kept as
    // none.
    fmboard_type = board.type;
    opn_set_vr(settings.speakboard_output, settings.speakboard_level);
}

void fmboard_bind() {
    // A state load has moved the CPU's clock. Going on from the saved mark keeps every sample where it was.
    sound_resume(beep_log_start());

    const Board& board = board_of(static_cast<uint32_t>(fmboard_type));
    if (board.bind) board.bind();
    sound_add_stream<beep_stream_callback>(beeper);
}

void fmboard_set_extension_callback(FmBoardExtension callback) { extension_callback = callback; }

void fmboard_extension(bool on) {
    if (extension_callback) extension_callback(on);
}

void fmboard_attach_ports(uint16_t base, const std::array<IoOutHandler, 4>& writers,
                          const std::array<IoInHandler, 4>& readers) {
    for (size_t i = 0; i < writers.size(); ++i) {
        const auto port = static_cast<uint16_t>(base + 2 * i);
        // A null entry leaves its port as it was. With base 188h the four ports are 188h, 18Ah,
        // 18Ch and 18Eh.
        if (writers[i]) ioport_attach_out_mirrors(port, writers[i]);
        if (readers[i]) ioport_attach_in_mirrors(port, readers[i]);
    }
}

}  // namespace ovx

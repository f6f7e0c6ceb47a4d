#include "pccore/sound_setup.h"

#include "disk/drive_noise.h"
#include "machine/host.h"
#include "machine/peripherals.h"
#include "machine/settings.h"
#include "sound/beeper.h"
#include "sound/boards/amd98.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn.h"
#include "sound/chips/pcm86.h"
#include "sound/chips/psg.h"
#include "sound/chips/rhythm.h"
#include "sound/chips/tone14.h"
#include "sound/stream.h"

namespace ovx {

void pccore_sound_setup() {
    // A rate that no output plays is not heard, but the sound runs on at the lowest one, since a guest may wait for a
    // sample to end.
    const bool playable = sound_is_output_rate(settings.sample_rate);
    const uint32_t rate = playable ? settings.sample_rate : sound_output_rates[0];
    sound_create(rate, settings.latency_ms, playable);

    fddsound_init(rate);
    beep_set_rate(rate);
    beep_set_volume(settings.beep_volume);
    tone14_init(rate);
    tone14_set_volumes(settings.board14_volumes);
    opn_init_tables(rate);
    opn_set_volume(settings.fm_volume);
    psg_init_tables(rate);
    psg_set_volume(settings.psg_volume);
    rhythm_init(rate);
    rhythm_set_volume(settings.rhythm_volume);
    adpcmb_set_rate(rate);
    adpcmb_set_volume(settings.adpcm_volume);
    pcm86_set_rate(rate);
    pcm86_set_volume(settings.pcm_volume);
    cs4231_set_rate(rate);
    amd98_init(rate);
}

void pccore_sound_term() {
    hostsound_mute(Mute::busy);
    amd98_term();
    rhythm_term();
    beep_term();
    fddsound_term();
    sound_destroy();
}

}  // namespace ovx

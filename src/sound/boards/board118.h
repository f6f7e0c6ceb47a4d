// What the PC-9801-118 has beside its OPNA: the CS4231, and the ports that say where it answers.
//
//   C24h  --1-0eee  selects entry e of the port map       C2Bh, C2Dh  the entry's low and high byte
//
//   the codec's window   + 0  --ii iddd  IRQ, DMA channel    + 3  version
//                        + 4  index    + 5  indexed register    + 6  status    + 7  data
#pragma once

namespace ovx {

void board118_config_reset();
void board118_config_bind();

}  // namespace ovx

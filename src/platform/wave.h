// The handheld's wave output. It plays the blocks that are written to it one after the other, and hands each back
// through a callback, on a thread of its own.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ovx {

using MMRESULT = UINT;
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// 16-bit stereo at 11,025, 22,050 and 44,100 Hz.
inline constexpr DWORD WAVE_FORMAT_1S16 = 0x008;
inline constexpr DWORD WAVE_FORMAT_2S16 = 0x080;
inline constexpr DWORD WAVE_FORMAT_4S16 = 0x800;

struct WAVEOUTCAPS {
    DWORD dwFormats;
};

inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag, nChannels;
    DWORD nSamplesPerSec, nAvgBytesPerSec;
    WORD nBlockAlign, wBitsPerSample;
};

inline constexpr DWORD WHDR_PREPARED = 0x2;

// The device looks at a header only during a call that names it.
struct WAVEHDR {
    BYTE* lpData;
    DWORD dwBufferLength;
    DWORD dwFlags;
};

using HWAVEOUT = struct WaveOut*;

inline constexpr DWORD CALLBACK_FUNCTION = 0x30000;
inline constexpr UINT WOM_DONE = 0x3BD;

// It may write the block again.
using WaveOutCallback = void (*)(HWAVEOUT device, UINT message, void* instance, WAVEHDR* header, uintptr_t reserved);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT device_id, WAVEOUTCAPS* caps, UINT size);

MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, WaveOutCallback callback,
                     void* instance, DWORD flags);

// Drops the blocks that are still queued. Returns only when no callback is running, and none comes afterwards.
MMRESULT waveOutClose(HWAVEOUT device);

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);

MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutReset(HWAVEOUT device);  // drops the queued blocks

}  // namespace ovx

"""Every source of sound, as SDL's disk driver records the real program."""
import array
import cmath
import io
import math
import struct
import wave

from harness import floppy_image, hard_disk_image
from menus_test import User

RATE = 22050


def registers(port, *pairs):
    return [write for register, value in pairs for write in [(port, register), (port + 2, value)]]


def fm(port):
    """The fourth operator of the first channel alone, at 440 Hz."""
    return registers(port, (0x3C, 1), (0x4C, 0), (0x5C, 31), (0x6C, 0), (0x7C, 0), (0x8C, 15), (0xB0, 7), (0xA4, 0x24),
                     (0xA0, 0x0D), (0x28, 0xF0))


def psg(port):
    """The middle tone, at 625 Hz."""
    return registers(port, (2, 200), (3, 0), (7, 0xBD), (9, 15))


def square(port, high, low):
    return [(port, high)] * 8 + [(port, low)] * 8


# 16 codes in a loop, at 16,000 a second.
ADPCM = registers(0x18C, (0, 0x60), (1, 0xC2), (2, 0), (3, 0), (4, 1), (5, 0), *[(8, 0x77)] * 4, *[(8, 0xFF)] * 4, (0, 1),
                  (9, 0xD9), (10, 0x49), (11, 0x80), (0, 0xB0))
BEEPER = [(0x77, 0x76), (0x73, 0x00), (0x73, 0x03), (0x37, 0x06)]
EXTENSION = [(0xA460, 1)]

# The board, what the guest writes once and what it repeats, and the tones that this makes.
BOARDS = [
    (0x00, BEEPER, [], [3200]),
    (0x01, [(0x8C, 0x80), (0x8C, 0x91), (0x188, 1)], [], [880]),
    (0x02, fm(0x188) + psg(0x188), [], [440, 625]),
    (0x04, fm(0x188) + [(0xA466, 0xA0), (0xA46A, 0x72), (0xA468, 0x84)], square(0xA46C, 0x40, 0xC0), [440, 1378]),
    (0x06, fm(0x88) + psg(0x188), [], [440, 625]),
    (0x08, fm(0x188), [], [440]),
    (0x14, EXTENSION + ADPCM, [], [1000]),
    (0x20, fm(0x188) + ADPCM, [], [440, 1000]),
    (0x40, fm(0x588) + psg(0x188), [], [440, 625]),
    (0x80, psg(0xD9), [], [625]),
]


def amplitude(samples, hertz):
    return 2 * abs(sum(s * cmath.exp(2j * math.pi * hertz * i / RATE) for i, s in enumerate(samples))) / len(samples)


def sine_wav(hertz, seconds, rate=RATE):
    """A mono 16-bit recording, as Python's own wave module writes it."""
    samples = array.array("h", (round(12000 * math.sin(2 * math.pi * hertz * i / rate)) for i in range(seconds * rate)))
    image = io.BytesIO()
    with wave.open(image, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(samples.tobytes())
    return image.getvalue()


def play(lab, board, once, repeated, files=None, **settings):
    steps = b"".join(struct.pack("<HBB", port, value, 0) for port, value in once + repeated)
    loop = struct.pack("<HBB", len(once), 0, 2)
    program = lab.install()
    program.set_boot_disk("port_script")
    (program.folder / "boot.thd").write_bytes(hard_disk_image(lab.guest("port_script") + steps + loop))
    for name, contents in (files or {}).items():
        (program.folder / name).write_bytes(contents)
    program.configure(SNDboard=f"{board:x}", SampleHz=RATE, Latencys=100, **settings)
    program.launch(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(program.folder / "heard.raw"))
    return program


def last_frames(program):
    """The last 20 ms, left and right in turn."""
    file = program.folder / "heard.raw"
    data = file.read_bytes() if file.exists() else b""
    return array.array("h", data[:len(data) // 4 * 4][-4 * RATE // 50:])


def hears(program, tones):
    """Whether the last 20 ms have these tones on both sides, and not the pitches a little above them."""
    frames = last_frames(program)
    return frames and all(amplitude(side, tone) > 1000 + 2 * amplitude(side, tone + 90)
                          for side in (frames[0::2], frames[1::2]) for tone in tones)


def test_every_board_is_heard(lab):
    for board, once, repeated, tones in BOARDS:
        program = play(lab, board, once, repeated)
        program.wait_until(lambda: hears(program, tones), f"{tones} Hz from board {board:02X}h")
        program.quit()


def test_a_machine_that_never_waits_is_heard_as_it_plays(lab):
    """It runs far ahead of the wave output, whose thread still gets its turns at the lock."""
    program = play(lab, 0x02, fm(0x188) + psg(0x188), [], s_NOWAIT="true")
    program.wait_until(lambda: hears(program, [440, 625]), "440 and 625 Hz")
    program.quit()


def test_rhythm_plays_the_users_samples(lab):
    keys = registers(0x188, (0x11, 0x3F), (0x18, 0xDF), (0x10, 0x01))
    program = play(lab, 0x04, EXTENSION + keys, [], files={"2608_bd.wav": sine_wav(1000, 20)})
    program.wait_until(lambda: hears(program, [1000]), "1000 Hz from the bass drum's file")
    program.quit()


def test_printer_port_dac_holds_its_level(lab):
    """A byte of 80h is a level of 4096, on both sides, until the next byte."""
    program = play(lab, 0x00, [(0x40, 0x80)], [], jast_snd="true")
    program.wait_until(lambda: set(last_frames(program)) == {4096}, "the level of the printer port's byte")
    program.quit()


def test_cs4231_plays_what_the_guest_writes_to_it(lab):
    """Unsigned bytes of FFh, mono at 8 kHz, are a level of 7F00h on both sides."""
    codec = [(0xF44, 8), (0xF45, 0x00), (0xF44, 9), (0xF45, 0x41)]
    program = play(lab, 0x08, codec, [(0xF47, 0xFF)])
    program.wait_until(lambda: set(last_frames(program)) == {0x7F00}, "the level of the codec's bytes")
    program.quit()


def test_a_floppy_drive_is_heard_seeking(lab):
    """A guest on a floppy moves the head to and fro through the disk BIOS. Nothing else sounds."""
    program = lab.install()
    (program.folder / "表ソフト").mkdir()
    (program.folder / "表ソフト" / "起動.xdf").write_bytes(floppy_image(lab.guest("floppy_seeks")))
    program.configure(SNDboard=0, SampleHz=RATE, Latencys=100, BEEP_vol=0)
    program.start(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(program.folder / "heard.raw"))

    user = User(program)
    user.open_first_floppy()
    user.choose("Emulate", "Reset", User.open_menu_by_corner)
    program.wait_until(lambda: max(map(abs, last_frames(program)), default=0) > 1000, "the noise of the seeks")
    program.quit()


def test_runs_without_an_audio_device(lab):
    program = lab.install()
    program.set_boot_disk("timed_poweroff")
    program.launch(SDL_AUDIODRIVER="none")
    program.wait_for_exit()

"""A guest that plays through the MIDI interface is heard on the instruments that scripts/run sets up."""
import subprocess
from pathlib import Path

FREEPATS = Path("/etc/timidity/freepats.cfg")
RATE = 22050


def strongest_pitches(file):
    """The strongest frequency in each stretch of the recording that is not near silence, as sox measures them."""
    if not file.exists():
        return []
    raw = ["-t", "s16", "-r", str(RATE), "-c", "2", file]
    report = subprocess.run(["sox", *raw, "-n", "remix", "1", "stat", "-freq"], capture_output=True, text=True).stderr
    stretches = []
    for hertz, power in (map(float, line.split()) for line in report.splitlines() if line[:1].isdigit()):
        if hertz == 0:
            stretches.append((0, 0))
        stretches[-1] = max(stretches[-1], (power, hertz))
    return [hertz for power, hertz in stretches if power > 10]


def test_a_song_is_heard(lab):
    if not FREEPATS.exists():
        print("freepats is not installed")
        return
    program = lab.install()
    program.set_boot_disk("midi_song")
    program.configure(SampleHz=RATE, Latencys=100, BEEP_vol=0, Seek_Snd="false")
    (program.folder / "timidity.cfg").write_text(f"source {FREEPATS}\n")
    recording = program.folder / "heard.raw"
    program.launch(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(recording))

    def has_both_notes():
        pitches = strongest_pitches(recording)
        return all(any(abs(pitch - note) < 8 for pitch in pitches) for note in (440, 659))

    program.wait_until(has_both_notes, "A4 and E5")
    program.quit()

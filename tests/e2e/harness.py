"""Runs the real programs on a desktop of their own, and uses them as a person does: by eye, mouse and keyboard.

A scenario is a function `test_...(lab)` in a file `*_test.py` beside this one. Each is one entry of ctest:

    def test_types_a_key(lab):
        program = lab.install("vga")
        program.set_boot_disk("test_card")
        program.start()
        program.wait_for_card()
        program.key("a")
        program.wait_for_card(key=0x1D)
        program.quit()

Points are pixels of the handheld's screen, however large the window is. Nothing sleeps for a fixed time: wait for what
should happen. When a scenario fails, its last screen is kept in the build folder, under e2e/.

usage: harness.py BUILD_FOLDER FILE SCENARIO
"""
import contextlib
import os
import runpy
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

TITLE = "Orvalendrimatic"
SCREENS = {"vga": (640, 480), "wvga": (800, 480), "qvga": (320, 240)}
PATIENCE = 60  # seconds

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
BLUE, RED, GREEN, YELLOW = (0, 0, 255), (255, 0, 0), (0, 255, 0), (255, 255, 0)


def wait_until(condition, what):
    """Returns the first result of `condition` that is true."""
    deadline = time.monotonic() + PATIENCE
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.02)
    return result


def expect(actual, expected, what):
    if actual != expected:
        raise AssertionError(f"{what}: {actual!r}, not {expected!r}")


def host_path(path):
    """A path as the emulator writes it."""
    return str(path).replace("/", "\\")


def floppy_image(contents):
    """A headerless 1.25 MB floppy that starts with these bytes."""
    return contents.ljust(77 * 2 * 8 * 1024, b"\0")


def hard_disk_image(contents, cylinders=4):
    """A THD image that starts with these bytes."""
    return struct.pack("<H", cylinders).ljust(256, b"\0") + contents.ljust(cylinders * 8 * 33 * 256, b"\0")


class Screenshot:
    """The handheld's screen, sampled from the rectangle of the desktop's pixels in which it is shown."""

    def __init__(self, desktop_pixels, stride, viewport, size):
        self._pixels, self._stride, self._viewport = desktop_pixels, stride, viewport
        self.width, self.height = size

    def pixel(self, x, y):
        x, y = to_desktop(self._viewport, (self.width, self.height), x, y)
        blue, green, red = self._pixels[y * self._stride + 4 * x:][:3]
        return red, green, blue

    def region(self, left, top, right, bottom):
        return [[self.pixel(x, y) for x in range(left, right)] for y in range(top, bottom)]

    def save(self, path):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        rows = self.region(0, 0, self.width, self.height)
        data = b"".join(b"\0" + bytes(level for pixel in row for level in pixel) for row in rows)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def to_desktop(viewport, size, x, y):
    """The middle of a pixel of the handheld's screen."""
    left, top, width, height = viewport
    return left + (2 * x + 1) * width // (2 * size[0]), top + (2 * y + 1) * height // (2 * size[1])


class Desktop:
    """An X server without a window manager."""

    def __init__(self, folder, size):
        self._screen_file = folder / "Xvfb_screen0"
        reader, writer = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{size[0]}x{size[1]}x24", "-fbdir", folder, "-noreset",
             "-nocursor", "-nolisten", "tcp"], pass_fds=[writer], stderr=subprocess.DEVNULL)
        os.close(writer)
        with open(reader) as pipe:
            number = pipe.readline().strip()
        expect(bool(number), True, "Xvfb has started")
        self.name = f":{number}"

    def close(self):
        self._server.terminate()
        self._server.wait()

    @contextlib.contextmanager
    def frozen(self):
        self._server.send_signal(signal.SIGSTOP)
        try:
            yield
        finally:
            self._server.send_signal(signal.SIGCONT)

    def xdotool(self, *arguments, check=True):
        return subprocess.run(["xdotool", *map(str, arguments)], env=os.environ | {"DISPLAY": self.name}, check=check,
                              capture_output=True, text=True, timeout=PATIENCE).stdout

    def pixels(self):
        """Returns the screen's bytes (blue, green, red, unused) and the length of a row."""
        dump = self._screen_file.read_bytes()
        header = struct.unpack_from(">25I", dump)
        header_size, stride, colours = header[0], header[12], header[19]
        return memoryview(dump)[header_size + 12 * colours:], stride


class Program:
    """One of the three programs, alone in a folder."""

    def __init__(self, lab, screen, folder):
        self.lab, self.folder, self.size = lab, folder, SCREENS[screen]
        self.halves_picture = screen == "qvga"
        self.process = self.window = None
        folder.mkdir(parents=True)
        self.file = Path(shutil.copy(lab.build / "bin" / f"ovx-{screen}", folder))

    # ---- Files

    def read_settings(self):
        file = self.folder / "ovx.cfg"
        lines = file.read_text(encoding="cp932").splitlines() if file.exists() else []
        return {key.strip(): value.strip() for key, equals, value in (line.partition("=") for line in lines) if equals}

    def configure(self, **settings):
        lines = [f"[{TITLE}]"] + [f"{key} = {value}" for key, value in (self.read_settings() | settings).items()]
        (self.folder / "ovx.cfg").write_text("\r\n".join(lines) + "\r\n", encoding="cp932")

    def set_boot_disk(self, guest):
        """A hard disk with tests/guest/<guest>.asm as its boot sector, started without the power-on test."""
        disk = self.folder / "boot.thd"
        disk.write_bytes(hard_disk_image(self.lab.guest(guest)))
        self.configure(HDD1FILE=host_path(disk), ITF_WORK="false")

    # ---- The process

    def launch(self, **environment):
        """Starts a process without a display, unless it is given one. Its standard error is in `errors`."""
        inherited = {name: value for name, value in os.environ.items() if "DISPLAY" not in name}
        chosen = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"} | environment
        self._errors = self.lab.folder / f"errors{len(self.lab.processes)}"
        with self._errors.open("w") as errors:
            self.process = subprocess.Popen([self.file], env=inherited | chosen, cwd="/", stderr=errors)
        self.lab.processes.append(self.process)
        return self.process

    def start(self, **environment):
        """Starts it on the desktop, and waits for its window."""
        desktop = self.lab.desktop
        self.launch(DISPLAY=desktop.name, SDL_VIDEODRIVER="x11", **environment)
        search = ["search", "--all", "--onlyvisible", "--pid", self.process.pid, "--name", f"^{TITLE}$"]
        self.window = self.wait_until(lambda: desktop.xdotool(*search, check=False).strip(), "the window")
        desktop.xdotool("windowfocus", "--sync", self.window)

    @property
    def errors(self):
        return self._errors.read_text(errors="replace")

    def wait_for_exit(self, code=0):
        expect(self.process.wait(PATIENCE), code, "the exit code")

    def quit(self):
        self.process.terminate()
        self.wait_for_exit()

    def wait_until(self, condition, what):
        """Gives up at once when the program has ended."""
        def holds():
            expect(self.process.poll(), None, f"the exit code while waiting for {what}")
            return condition()

        return wait_until(holds, what)

    # ---- Looking

    def geometry(self):
        lines = self.lab.desktop.xdotool("getwindowgeometry", "--shell", self.window).split()
        values = dict(line.split("=") for line in lines)
        return tuple(int(values[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))

    def viewport(self):
        left, top, width, height = self.geometry()
        scale = min(width / self.size[0], height / self.size[1])
        shown = [round(length * scale) for length in self.size]
        return left + (width - shown[0]) // 2, top + (height - shown[1]) // 2, *shown

    def screenshot(self):
        return Screenshot(*self.lab.desktop.pixels(), self.viewport(), self.size)

    def wait_for_screen(self, condition, what):
        """Returns the first screenshot for which `condition` holds."""
        return self.wait_until(lambda: condition(shot := self.screenshot()) and shot, what)

    def wait_for_card(self, key=0xFF, place=lambda x, y: (x, y)):
        """Waits until tests/guest/test_card.asm shows that key code. `place` takes a point from the emulated area to
        the screen, for the layouts that turn or move it."""
        colours = {(8, 8): BLUE, (470, 8): RED, (8, 390): GREEN, (470, 390): YELLOW}
        colours |= {(208 + 32 * i, 200): WHITE if key & 0x80 >> i else BLACK for i in range(8)}
        scale = 2 if self.halves_picture else 1
        return self.wait_for_screen(
            lambda shot: all(shot.pixel(*place(x // scale, y // scale)) == c for (x, y), c in colours.items()),
            f"the test card with key {key:02X}h")

    # ---- Acting

    def key(self, *names):
        """By X's names, on an American keyboard."""
        self.lab.desktop.xdotool("key", *names)

    def pen(self, x, y, *actions):
        """Moves the pen there, and then carries out xdotool's commands."""
        self.lab.desktop.xdotool("mousemove", *to_desktop(self.viewport(), self.size, x, y), *actions)

    def tap(self, x, y):
        self.pen(x, y, "click", 1)

    def drag(self, start, end):
        self.pen(*start, "mousedown", 1)
        self.pen(*end, "mouseup", 1)


class Lab:
    """What a scenario works with. Everything in it is ended and removed afterwards."""

    def __init__(self, build, folder):
        self.build, self.folder = build, folder
        self.desktop_size = (1280, 1024)  # may be changed until the desktop is first used
        self.programs, self.processes = [], []
        self._desktop = None

    @property
    def desktop(self):
        self._desktop = self._desktop or Desktop(self.folder, self.desktop_size)
        return self._desktop

    def guest(self, name):
        return (self.build / "guest" / f"{name}.bin").read_bytes()

    def install(self, screen="vga", folder_name=None):
        self.programs.append(Program(self, screen, self.folder / (folder_name or f"program{len(self.programs)}")))
        return self.programs[-1]

    def report_failure(self, picture):
        for program in self.programs:
            if program.process:
                print(program.errors, end="", file=sys.stderr)
            if program.window and program.process.poll() is None:
                picture.parent.mkdir(exist_ok=True)
                program.screenshot().save(picture)
                print(f"The screen is in {picture}", file=sys.stderr)

    def close(self):
        for process in self.processes:
            process.kill()
            process.wait()
        if self._desktop:
            self._desktop.close()


def run_scenario(build, file, name):
    scenario = runpy.run_path(file)[f"test_{name}"]
    with tempfile.TemporaryDirectory(prefix="ovx-e2e-") as folder:
        with contextlib.closing(Lab(Path(build).resolve(), Path(folder))) as lab:
            try:
                scenario(lab)
            except Exception:
                lab.report_failure(lab.build / "e2e" / f"{name}.png")
                raise


if __name__ == "__main__":
    run_scenario(*sys.argv[1:])

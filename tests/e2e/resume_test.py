"""Ending the program and starting it again with "e_resume" on."""
import os
import random
import time

from harness import SCREENS, expect

KEY_A, KEY_B = 0x1D, 0x2D
YES, NO, CANCEL = -1, 0, 1  # from the middle of the row of buttons


def resumable(lab, screen="vga"):
    """A program whose resume file holds the test card, showing the key A."""
    program = lab.install(screen)
    program.set_boot_disk("test_card")
    program.configure(e_resume="true")
    program.launch()
    program.wait_until(lambda: "Couldn't restart" in program.errors, "the word that there is no resume file yet")
    program.quit()

    program.start()
    program.wait_for_card()
    program.key("a")
    program.wait_for_card(key=KEY_A)
    program.quit()
    return program


def answer(program, button):
    """The conflict box is in the middle of the screen, with its buttons along its lower edge."""
    x, y = (length // 2 for length in program.size)

    def lower_edge():
        shot = program.screenshot()
        face = [row for row in range(y, 2 * y) if shot.pixel(x - 48, row) == shot.pixel(x + 48, row) == (198, 195, 198)]
        return len(face) > 20 and face[-1]

    program.tap(x + 95 * button, program.wait_until(lower_edge, "the conflict box") - 20)


def test_the_guest_goes_on_where_it_was(lab):
    for screen in SCREENS:
        program = resumable(lab, screen)
        program.start()
        program.wait_for_card(key=KEY_A)
        program.key("b")
        program.wait_for_card(key=KEY_B)
        program.quit()
        expect(program.errors, "", "standard error")


def test_a_changed_image_is_the_users_choice(lab):
    program = resumable(lab)
    resume_file = program.file.with_suffix(".sav")
    saved = resume_file.read_bytes()
    os.utime(program.folder / "boot.thd", (1e9, 1e9))

    program.start()
    answer(program, CANCEL)
    program.wait_for_exit()
    expect(resume_file.read_bytes() == saved, True, "the resume file is untouched")

    for button, key in (YES, KEY_A), (NO, 0xFF):
        resume_file.write_bytes(saved)
        program.start()
        answer(program, button)
        program.wait_for_card(key=key)
        program.quit()


def test_a_kill_while_it_saves_leaves_a_whole_file(lab):
    program = resumable(lab)
    temporary = program.file.with_suffix(".sav.tmp")
    moments = random.Random(1)
    for _ in range(8):
        temporary.unlink(missing_ok=True)
        program.start()
        program.wait_for_card(key=KEY_A)
        program.process.terminate()
        while program.process.poll() is None and not temporary.exists():
            pass
        time.sleep(moments.uniform(0, 0.003))
        program.process.kill()
        program.process.wait()
    program.start()
    program.wait_for_card(key=KEY_A)

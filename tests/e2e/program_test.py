"""The three programs in a real window, and as processes."""
import signal

from harness import BLACK, BLUE, WHITE, expect

KEY_A, KEY_HOME, KEY_LEFT = 0x1D, 0x3E, 0x3B
HOME_ON_SCREEN = (600, 422)


def start_test_card(lab, screen="vga"):
    program = lab.install(screen)
    program.set_boot_disk("test_card")
    program.start()
    program.wait_for_card()
    return program


def boot_and_type(lab, screen, window_size):
    program = start_test_card(lab, screen)
    expect(program.geometry()[2:], window_size, "the window's size on a desktop of 1280 x 1024")

    for name, code in ("a", KEY_A), ("Left", KEY_LEFT):
        program.key(name)
        program.wait_for_card(code)
    if screen != "qvga":
        expect(program.screenshot().pixel(16, 463), WHITE, "the menu symbol")
        program.tap(*HOME_ON_SCREEN)
        program.wait_for_card(KEY_HOME)

    program.key("Escape")
    program.wait_for_exit()
    expect(program.errors, "", "standard error")


def test_vga_boots_and_takes_keys(lab):
    boot_and_type(lab, "vga", (1280, 960))


def test_wvga_boots_and_takes_keys(lab):
    boot_and_type(lab, "wvga", (800, 480))


def test_qvga_boots_and_takes_keys(lab):
    boot_and_type(lab, "qvga", (1280, 960))


def test_resized_window_keeps_proportions_and_aim(lab):
    program = start_test_card(lab)
    lab.desktop.xdotool("windowsize", "--sync", program.window, 1200, 600)
    program.wait_for_card()
    program.tap(*HOME_ON_SCREEN)
    expect(program.wait_for_card(KEY_HOME).pixel(-40, 100), BLACK, "the margin")
    program.quit()


def test_machine_runs_while_the_desktop_is_frozen(lab):
    program = lab.install()
    program.set_boot_disk("flicker")
    program.start()
    program.wait_for_screen(lambda shot: shot.pixel(7, 8) == BLUE, "the first frames")
    disk = program.folder / "boot.thd"
    with lab.desktop.frozen():
        for _ in range(3):
            before = disk.read_bytes()
            program.wait_until(lambda: disk.read_bytes() != before, "the guest's next write")
    program.quit()


def test_signals_end_it_normally(lab):
    program = lab.install()
    program.set_boot_disk("test_card")
    for number in signal.SIGINT, signal.SIGTERM:
        program.start()
        program.wait_for_card()
        program.process.send_signal(number)
        program.wait_for_exit()


def test_losing_the_desktop_ends_it_normally(lab):
    program = start_test_card(lab)
    lab.desktop.close()
    program.wait_for_exit()


def test_one_instance_runs_per_folder(lab):
    program = start_test_card(lab)
    first = program.process
    program.launch()
    program.wait_for_exit()
    expect(first.poll(), None, "the first instance's exit code")

    neighbour = start_test_card(lab)
    neighbour.quit()

    first.kill()
    first.wait()
    program.start()
    program.wait_for_card()
    program.quit()


def test_runs_unattended_in_a_japanese_folder(lab):
    program = lab.install(folder_name="表示ソフト")
    program.set_boot_disk("timed_poweroff")
    program.launch()
    program.wait_for_exit()
    expect((program.folder / "font.tmp").exists(), True, "the font cache exists")


def test_refuses_a_folder_outside_the_code_page(lab):
    program = lab.install(folder_name="한글")
    program.launch()
    program.wait_for_exit(1)
    expect("code page 932" in program.errors, True, "the message is on standard error")
    expect(list(program.folder.iterdir()), [program.file], "the folder's files")


def test_message_box_waits_for_a_key_or_a_signal(lab):
    program = lab.install(folder_name="한글")
    for dismiss in (lambda: program.key("Return")), (lambda: program.process.terminate()):
        program.start()
        program.wait_for_screen(lambda shot: shot.pixel(320, 200) != BLACK, "the box")
        dismiss()
        program.wait_for_exit(1)


def test_without_a_japanese_font_names_the_package(lab):
    no_fonts = lab.folder / "fonts.conf"
    no_fonts.write_text(f"<fontconfig><cachedir>{lab.folder}</cachedir></fontconfig>")
    program = lab.install()
    program.set_boot_disk("timed_poweroff")
    program.launch(FONTCONFIG_FILE=no_fonts)
    program.wait_for_exit()
    expect(program.errors.count("fonts-unifont"), 1, "mentions of the package")
    expect((program.folder / "font.tmp").exists(), False, "the font cache exists")

"""The menu and its dialogs, as a new user tries them."""
from harness import BLACK, SCREENS, expect, floppy_image

LINE = "---"
MENUS = {
    "Emulate": ["Reset", LINE, "Configure...", "NewDisk...", "Font...", LINE, "Exit"],
    "FDD1": ["Open...", LINE, "Eject"],
    "FDD2": [],
    "HDD": [],
    "Screen": ["Normal", "Left Rotated", "Right Rotated", LINE, "Disp Vsync", "Real Palettes", "No Wait", "Auto frame",
               "Full frame", "1/2 frame", "1/3 frame", "1/4 frame", LINE, "Screen option..."],
    "Device": [],
    "Scr2": [0, 1, 2, 3],
    "Other": [],
}


def is_grey(pixel):
    return max(pixel) - min(pixel) < 16


def is_face(pixel):
    return is_grey(pixel) and 180 < pixel[0] < 210


class User:
    """Finds the bar's items by eye, and knows where the rows of popups and the controls of dialogs are.

    Where two values are given, the second is for the compact screen."""

    def __init__(self, program):
        self.program = program
        self.compact = program.halves_picture
        self.area = program.size
        self.place = lambda x, y: (x, y)  # from the area to the screen
        self.origin = None  # of the open dialog's controls

    def pick(self, regular, compact):
        return compact if self.compact else regular

    def tap(self, x, y):
        self.program.tap(*self.place(x, y))

    def open_menu_by_key(self):
        self.program.key("F11")

    def open_menu_by_corner(self):
        self.tap(16, self.area[1] - 16)

    def bar_words(self, shot, top, bottom):
        """Where each word in those rows starts; nothing unless the whole bar is there."""
        columns = [[shot.pixel(*self.place(x, y)) for y in range(top, bottom)] for x in range(4, self.area[0] - 4)]
        inked = [4 + x for x, column in enumerate(columns) if BLACK in column]
        words = [x for x, previous in zip(inked, [-99] + inked) if x - previous > 5]
        return all(is_face(column[-1]) for column in columns) and len(words) == len(MENUS) and words

    def choose(self, menu, item, open_menu=open_menu_by_key):
        open_menu(self)
        top, bottom = self.pick((self.area[1] - 26, self.area[1] - 4), (21, 33))
        below_buttons = top + self.pick(2, 1)  # the title bar's buttons reach into the items' first rows
        words = self.program.wait_until(
            lambda: self.bar_words(self.program.screenshot(), below_buttons, bottom), "the menu bar"
        )
        x = words[list(MENUS).index(menu)] + 8
        self.tap(x, top + 6)

        heights = [self.pick(9, 6) if row == LINE else self.pick(28, 12) for row in MENUS[menu]]
        first_row = self.pick(top - 3 - sum(heights), bottom + 3)
        self.tap(x, first_row + sum(heights[:MENUS[menu].index(item)]) + 6)

    def expect_dialog(self, size, compact_size):
        width, height = self.pick(size, compact_size)
        left, top = (self.area[0] - width - 6) // 2, (self.area[1] - height - self.pick(25, 21)) // 2
        self.origin = left + 3, top + self.pick(22, 18)
        corners = [(self.origin[0] + x, self.origin[1] + y) for x in (0, width - 1) for y in (0, height - 1)]
        self.program.wait_for_screen(lambda shot: all(is_face(shot.pixel(*c)) for c in corners), "the dialog")

    def press(self, point, compact_point, times=1):
        x, y = self.pick(point, compact_point)
        for _ in range(times):
            self.tap(self.origin[0] + x, self.origin[1] + y)

    def open_first_floppy(self):
        """Puts the first image of the first folder of the program's own into drive 1."""
        self.choose("FDD1", "Open...")
        self.expect_dialog((499, 227), (294, 187))
        first_row = (60, 40), (60, 35)
        self.press(*first_row, times=2)
        self.press(*first_row)
        self.press((440, 176), (260, 154))  # 開く


def start_test_card(lab, screen):
    program = lab.install(screen)
    program.set_boot_disk("test_card")
    program.start()
    program.wait_for_card()
    return program, User(program)


def test_picks_a_disk_and_boots_it(lab):
    for screen in SCREENS:
        program = lab.install(screen)
        (program.folder / "表ソフト").mkdir()
        (program.folder / "表ソフト" / "起動.xdf").write_bytes(floppy_image(lab.guest("test_card")))
        program.start()

        user = User(program)
        user.open_first_floppy()
        user.choose("Emulate", "Reset", User.open_menu_by_corner)
        program.wait_for_card()
        program.quit()


def test_settings_are_saved_and_in_force_at_the_next_start(lab):
    def shows_grey_card(shot):
        quarters = [shot.pixel(x * shot.height // 480, y * shot.height // 480) for x in (8, 470) for y in (8, 390)]
        return all(map(is_grey, quarters)) and len(set(quarters)) == 4

    for screen in SCREENS:
        program, user = start_test_card(lab, screen)
        user.choose("Emulate", "Configure...")
        user.expect_dialog((303, 214), (254, 200))
        user.press((58, 30), (59, 26))  # 1.9968MHz
        user.press((160, 51), (140, 44), times=3)  # beside the thumb of "Multiple"
        user.press((206, 151), (185, 126))  # 44KHz
        user.press((256, 23), (222, 18))  # OK

        user.choose("Screen", "Screen option...")
        user.expect_dialog((393, 240), (280, 180))
        user.press((31, 46), (23, 33))  # Liquid Crystal Display
        user.press((68, 18), (56, 11))  # Chip
        user.press((242, 115), (173, 83))  # EGC
        user.press((248, 218), (180, 157))  # OK
        program.wait_for_screen(shows_grey_card, "the LCD's greys")

        user.choose("Emulate", "Exit")
        program.wait_for_exit()
        expected = {"clk_base": "1996800", "clk_mult": "5", "SampleHz": "44100", "LCD_MODE": "1", "GRCG_EGC": "3"}
        expect({key: program.read_settings()[key] for key in expected}, expected, "the settings file")

        program.start()
        program.wait_for_screen(shows_grey_card, "the LCD's greys after the start")
        program.quit()

        program.set_boot_disk("report_clock")
        program.launch()
        program.wait_for_exit()
        expect(b"10MHz\0" in (program.folder / "boot.thd").read_bytes(), True, "the guest runs at 10 MHz")


def test_every_layout_leads_back_to_the_first(lab):
    for screen, (width, height) in SCREENS.items():
        program, user = start_test_card(lab, screen)
        area = min(width, 640), height
        margin = (width - area[0]) // 2
        upright = area, lambda x, y: (margin + x, y)
        layouts = {
            1: (area, lambda x, y: (width - margin - 1 - x, height - 1 - y)),
            2: upright,
            3: ((480, 480), lambda x, y: (width - 1 - y, x)),
            0: upright,
        }
        for number, layout in layouts.items():
            user.choose("Scr2", number, User.open_menu_by_corner)
            if user.compact and number == 3:
                program.wait_until(lambda: "Required w480 x h480" in program.errors, "the refusal")
                program.key("Return")
            else:
                user.area, user.place = layout
            program.wait_for_card(place=user.place)
        user.choose("Emulate", "Exit")
        program.wait_for_exit()

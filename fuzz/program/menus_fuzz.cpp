// A user who does anything at all to the running program: pen, keys, and changes of focus, in menus, dialogs and modal
// waits. Whatever has happened, the closed overlay must leave no trace on the screen.
//
// The input is a profile, and then actions, each followed by what it needs.
#include <filesystem>
#include <string>

#include "disk/fdd.h"
#include "platform/clock.h"
#include "platform/desktop/sdl/system.h"
#include "screen/screen.h"
#include "support/disk_images.h"
#include "support/program/test_program.h"
#include "support/target.h"
#include "ui/dialog/dialog_state.h"
#include "ui/menu/menu_state.h"
#include "ui/msgbox.h"
#include "wince/hostdisplay.h"

namespace ovx {
namespace {

enum class Action : uint8_t { tap, pen_down, pen_move, pen_up, menu_key, key, navigate, focus, frame, question, count };

// How a point is given. Mere coordinates would seldom hit anything, so `target` is an item or a control by its number.
enum class Aim : uint8_t { target, nearby, anywhere, count };

constexpr int max_actions = 400;

// ---- The folder

void write_images(const TempFolder& folder) {
    const Bytes floppy = d88_file({{{.r = 1, .n = 1, .data = Bytes(256)}}});
    const std::string long_name(100, 'n');
    for (const std::string& name : {std::string("\u30B2\u30FC\u30E0/\u8868.d88"), std::string("a.D88"),
                                    long_name + '/' + long_name + '/' + long_name + ".d88",
                                    long_name + '/' + long_name + '/' + long_name + "/too deep.d88"}) {
        folder.write(name, floppy);
    }
    folder.write("b.nhd", nhd_image({}, {1, 1, 4, 512}));
    for (int number = 0; number < 20; ++number) {
        folder.write("empty" + std::to_string(number) + (number % 4 ? ".fdi" : ".hdi"), "");
    }
}

// ---- Points

Rect place_of(const DialogControl& control) { return moved(control.rect, dialog.window->place); }

// The halves of `where` are sixteenths of the width and of the height.
Point point_in_control(uint8_t index, uint8_t where) {
    const Rect rect = place_of(dialog.controls[index % recarray_count(dialog.controls)]);
    return top_left(rect) + Point{rect.width() * (where >> 4) / 16, rect.height() * (where & 15) / 16};
}

// Mostly in the level that has opened last.
Point point_in_item(uint8_t index, uint8_t which_level) {
    const MenuLevel& level = menu.levels[which_level < 0xC0 ? menu.depth - 1 : which_level % menu.depth];
    return centred({0, 0}, moved(level.items[index % level.items.size()]->rect, level.surface->place));
}

Point on_window(Point in_area) {
    const Point right = hostdisplay.layout.right, down = hostdisplay.layout.down;
    const auto [x, y] = in_area;
    const Point pixel = hostdisplay.layout.origin + Point{x * right.x + y * down.x, x * right.y + y * down.y};
    return {hostdisplay.screen.height - 1 - pixel.y, pixel.x};
}

// ---- The user

class User {
public:
    User(FuzzInput& input, TestProgram& program) : input_(input), program_(program) {}

    bool has_finished() const { return input_.empty() || actions_ >= max_actions; }

    void act() {
        ++actions_;
        switch (next<Action>()) {
            case Action::tap: pen_down(aim()); return TestProgram::pen_up(pen_);
            case Action::pen_down: return pen_down(aim());
            case Action::pen_move: return TestProgram::pen_move(aim());
            case Action::pen_up: return TestProgram::pen_up(aim());
            case Action::menu_key: return TestProgram::type(VK_F11);
            case Action::key: return key();
            case Action::navigate: return overlay_keys(input_.byte());
            case Action::focus: return TestProgram::send(WM_ACTIVATE, input_.byte() % 4 != 0);
            case Action::frame: return program_.run_frames(winmain.active && modal_depth_ == 0 ? 1 : 0);
            default: return question();
        }
    }

    // A wait that outlasts the input is ended by closing the window.
    void act_in_modal_wait() {
        if (has_finished()) return TestProgram::send(WM_CLOSE);
        ++modal_depth_;
        act();
        --modal_depth_;
    }

private:
    // The first choice is the most likely one.
    template <class Choice>
    Choice next() {
        constexpr int count = static_cast<int>(Choice::count);
        const int value = input_.byte() % (2 * count);
        return static_cast<Choice>(value < count ? value : 0);
    }

    Point aim() {
        const Aim how = next<Aim>();
        const uint8_t first = input_.byte(), second = input_.byte();
        switch (how) {
            case Aim::target:
                if (!overlay_is_open()) TestProgram::type(VK_F11);
                return pen_ = on_window(dialog.window ? point_in_control(first, second) : point_in_item(first, second));
            case Aim::nearby: return pen_ = pen_ + Point{static_cast<int8_t>(first), static_cast<int8_t>(second)};
            default: return pen_ = {make_word(first, input_.byte()), make_word(second, input_.byte())};
        }
    }

    // The only way out of the program's folder is the file selector's button with an icon, while that folder is shown.
    bool leads_out(Point pen) const {
        const std::string top = std::filesystem::path(program_.folder().host_path()).filename();
        const Point point = hostdisplay_map_stylus({static_cast<int16_t>(pen.x), static_cast<int16_t>(pen.y)});
        const auto shows_top = [&](const DialogControl& c) { return c.label.text.data() == top; };
        const auto goes_up = [&](const DialogControl& c) { return c.label.icon && rect_contains(place_of(c), point); };
        return recarray_find(dialog.controls, shows_top) && recarray_find(dialog.controls, goes_up);
    }

    void pen_down(Point pen) const {
        if (!leads_out(pen)) TestProgram::pen_down(pen);
    }

    void key() {
        constexpr UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
        constexpr uint32_t flags[] = {0, key_flag::extended, key_flag::repeated};
        const UINT message = input_.pick(messages);
        const uint8_t vk = input_.byte();
        TestProgram::send(message, vk, input_.pick(flags));
    }

    void question() {
        const uint8_t style = input_.byte();
        const auto text = input_.take(input_.byte() % 16);
        std::string repeated;
        for (int times = input_.byte(); times > 0; --times) repeated.append(text.begin(), text.end());
        if (modal_depth_ == 0) msgbox_show(repeated.c_str(), repeated.c_str(), style);
    }

    FuzzInput& input_;
    TestProgram& program_;
    Point pen_{};
    int actions_ = 0;
    int modal_depth_ = 0;
};

User* user;
bool user_is_queued;
DWORD now;

// ---- What must hold in the end

void check_images_are_inside(const TempFolder& folder) {
    const auto check = [&](const HostPath& path) {
        if (path[0]) require(std::string_view(path.data()).starts_with(folder.path()));
    };
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) check(fdd_get_drive(drive)->path);
    for (const HostPath& path : settings.hdd_image) check(path);
}

void check_overlay_leaves_no_trace(TestProgram& program) {
    if (!winmain.active) TestProgram::send(WM_ACTIVATE, true);
    overlay_close();

    // The screen may lag behind the machine. With the guest stopped, frames draw only what it still lacks.
    TestProgram::stop_guest();
    program.run_frames(2);
    const std::vector<uint16_t> closed = frame_buffer.pixels;
    screen_redraw_all();
    require(frame_buffer.pixels == closed);
}

// ---- Seeds

void add_tap(Bytes& seed, uint8_t index, uint8_t where) {
    seed.insert(seed.end(), {static_cast<uint8_t>(Action::tap), static_cast<uint8_t>(Aim::target), index, where});
}

Bytes command(uint8_t profile, std::initializer_list<uint8_t> items) {
    Bytes seed{profile, static_cast<uint8_t>(Action::frame)};
    for (const uint8_t item : items) add_tap(seed, item, 0);
    return seed;
}

}  // namespace

// These three take the place of the platform's clocks. Sleeping takes no time, and brings the user's next action to the
// modal wait that sleeps.
DWORD GetTickCount() { return now; }
void GetLocalTime(SYSTEMTIME* time) { *time = {1990, 1, 1, 1, 0, 0, 0, 0}; }

void Sleep(DWORD milliseconds) {
    now += milliseconds;
    if (!user || std::exchange(user_is_queued, true)) return;
    TestProgram::when_modal([] {
        user_is_queued = false;
        user->act_in_modal_wait();
    });
}

std::vector<Bytes> fuzz_seeds() {
    // Items are counted in the level that has opened last; the bar begins with the title's three.
    enum : uint8_t { emulate = 3, fdd1, fdd2, hdd, screen, device, layout, other };
    constexpr uint8_t list = 5, ok = 10;
    constexpr uint8_t top_left = 0x11, left_end = 0x08, middle = 0x88;

    std::vector<Bytes> seeds;
    for (uint8_t profile = 0; profile < std::size(all_profiles); ++profile) {
        for (Bytes seed :
             {command(profile, {emulate, 2}), command(profile, {screen, 13}), command(profile, {other, 10})}) {
            for (uint8_t control = 3; control < 25; control += 2) add_tap(seed, control, left_end);
            seeds.push_back(seed);
        }
        for (Bytes seed : {command(profile, {fdd1, 0}), command(profile, {hdd, 0, 0})}) {
            for (int folder = 0; folder < 3; ++folder) {
                add_tap(seed, list, top_left);
                add_tap(seed, ok, middle);
            }
            seeds.push_back(seed);
        }
        seeds.push_back(command(profile, {device, 5, 3}));
        seeds.push_back(command(profile, {layout, static_cast<uint8_t>(profile + 1)}));
        seeds.push_back({profile, static_cast<uint8_t>(Action::question), 0x23, 3, 'a', 0x88, 0x9F, 100});
    }

    // Starting the program costs as much as a hundred actions, so runs had better be long. Any bytes will do.
    for (uint32_t number = 1; number <= 6; ++number) seeds.push_back(disk_pattern(4 * max_actions, number));
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    FuzzInput input(bytes);
    TestProgram program(*input.pick(all_profiles), {.machine{.sample_rate = 0}});  // closing the wave output is slow
    write_images(program.folder());

    User this_user(input, program);
    user = &this_user;
    user_is_queued = false;
    while (!user->has_finished()) {
        user->act();
        winmain_set_running();  // "Exit" would cut most runs short
    }
    user = nullptr;

    check_images_are_inside(program.folder());
    check_overlay_leaves_no_trace(program);
}

}  // namespace ovx

// The one dialog that can be open: a window in the middle of the overlay, its controls, and the procedure that adds
// them and hears from them. `overlay_close` ends it.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "ui/dialog/control.h"
#include "ui/overlay.h"

namespace ovx {

enum class DialogEvent : uint8_t {
    none,
    init,  // the time to add the controls
    command,
    activate,  // a second tap on a list's selected row
    close_request,
    destroy,
};

// `id` is that of the control, for a command or an activation. The procedure is free to close its dialog.
using DialogProc = void (*)(DialogEvent event, uint16_t id);

namespace dialog_id {
inline constexpr uint16_t ok = 1;
inline constexpr uint16_t cancel = 2;
inline constexpr uint16_t caption = 32765;
inline constexpr uint16_t close_box = 32767;
}  // namespace dialog_id

inline constexpr char cancel_text[] = "\xB7\xAC\xDD\xBE\xD9";  // ｷｬﾝｾﾙ

// The size is that of the area below the caption. A dialog that is too wide for the screen is narrowed, and its
// controls with it. Without a procedure, the close box closes. 0 on success.
int dialog_create(Size size, const char* title, DialogProc procedure);

// These two are the overlay's: others call its procedures.
void dialog_destroy();
void dialog_pointer(Point pen, PenAction action);

// Both give 0 on success.
int dialog_add_control(ControlType type, uint16_t id, uint16_t flags, const ControlArgument& argument,
                       const ControlPlace& place);
int dialog_add_controls(std::span<const DialogItemTemplate> templates);

// Sets the page of the controls that are added next.
void dialog_set_page(uint16_t page);
void dialog_show_page(uint16_t page, bool hidden);

// The first control with the id, or null.
DialogControl* dialog_find_control(uint16_t id);

// Nests. Changed controls are painted and shown when the outermost deferral ends.
void dialog_defer_paint(bool begin);

struct DeferredPaint {
    DeferredPaint() { dialog_defer_paint(true); }
    ~DeferredPaint() { dialog_defer_paint(false); }
    DeferredPaint(const DeferredPaint&) = delete;
    DeferredPaint& operator=(const DeferredPaint&) = delete;
};

// Runs one of the commands in control.h on the control with the id. Without such a control the result is zero.
template <class Command, class... Arguments>
auto dialog_send(Command command, uint16_t id, const Arguments&... arguments) {
    using Result = std::invoke_result_t<Command, DialogControl&, const Arguments&...>;
    DialogControl* control = dialog_find_control(id);
    if (!control) return Result();
    const DeferredPaint deferred;
    return command(*control, arguments...);
}

}  // namespace ovx

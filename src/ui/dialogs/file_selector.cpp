/*
 * Runs a modal dialog that lists the folders and disk images of one folder and returns the path
 * picked, or nothing. filesel_run keeps the state in a local record and points `selector` at it;
 * the dialog procedure and its helpers reach the record through that pointer. Entering a folder
 * rereads it into the record and refills the list box in the same order, so a row number serves
 * both. Opening a file stores the path in the record and closes the dialog, which ends the wait.
 * The two functions at the end hand the result to a floppy or hard disk drive.
 */
#include "ui/dialogs/file_selector.h"

#include <algorithm>
#include <vector>

#include "common/hostfile.h"
#include "common/recarray.h"
#include "common/sjis.h"
#include "disk/diskmedia.h"
#include "disk/sxsi.h"
#include "machine/settings.h"
#include "ui/dialogs/form.h"

namespace ovx {
namespace {

constexpr const char* floppy_extensions[] = {"d88", "88d", "d98", "98d", "fdi", "xdf", "hdm", "dup", "2hd", "tfd"};
constexpr const char* hard_disk_extensions[] = {"thd", "nhd", "hdi"};

constexpr FileSelectorParams floppy_params{"Select floppy image", "All supported files", floppy_extensions};
constexpr FileSelectorParams hard_disk_params{"Select HDD image", "All supported files", hard_disk_extensions};

enum Id : uint16_t { folder_box = 9, up_button, list, name_box, type_box };

constexpr char folder_label[] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x8F\xEA\x8F\x8A";  // ファイルの場所
constexpr char name_label[] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC";                    // ファイル名
constexpr char type_label[] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x8E\xED\x97\xDE";    // ファイルの種類
constexpr char open_text[] = "\x8A\x4A\x82\xAD";                                             // 開く

using enum ControlType;

// clang-format off
constexpr DialogItemTemplate controls[] = {
    {left_text, 0,                 0, folder_label, { 12,  10, 102,  13}, {  6,   9,  68,  11}},
    {value_box, folder_box,        0, {},           {114,   7, 219,  18}, { 74,   6, 192,  16}},
    {button,    up_button,         0, {},           {348,   7,  18,  18}, {272,   6,  16,  16}},
    {list_box,  list,              0, {},           {  7,  30, 481, 128}, {  5,  28, 284, 115}},
    {left_text, 0,                 0, name_label,   { 12, 168, 104,  13}, {  6, 150,  68,  11}},
    {value_box, name_box,          0, {},           {116, 165, 268,  18}, { 74, 147, 159,  16}},
    {left_text, 0,                 0, type_label,   { 12, 192, 104,  13}, {  6, 169,  68,  11}},
    {value_box, type_box,          0, {},           {116, 189, 268,  18}, { 74, 166, 159,  16}},
    {button,    dialog_id::ok,     0, open_text,    {397, 165,  88,  23}, {237, 147,  52,  15}},
    {button,    dialog_id::cancel, 0, cancel_text,  {397, 192,  88,  23}, {237, 166,  52,  15}},
};
// clang-format on

struct FileSelectorEntry {
    bool is_folder;
    HostPath name;
};

// `pool` holds the entries and `rows` points into it in display order, so the two are emptied
// together and an entry must not move while it is listed. `chosen` stays empty unless a file is
// opened, which is how a cancelled run is told apart.
struct FileSelector {
    const FileSelectorParams& params;
    HostPath folder{};
    RecordArray<FileSelectorEntry> pool = recarray_create<FileSelectorEntry>(64);
    std::vector<const FileSelectorEntry*> rows{};
    std::optional<HostPath> chosen{};
};

// The run whose dialog is open. Each run has its own record: messages may start another before this one returns.
FileSelector* selector;

// Folders pass whatever their extension, since the user needs them to navigate. Volume labels are
// dropped before the extension test, as a label could happen to end like an image.
bool is_offered(const HostDirEntry& entry) {
    if (entry.attributes & file_attribute::folder) return true;
    if (entry.attributes & file_attribute::volume) return false;
    return std::ranges::any_of(selector->params.extensions, [&](const char* wanted) {
        return hostfile_path_has_extension(entry.name.data(), wanted);
    });
}

// Folders come before files, and names are compared without case within each kind. A folder "b"
// therefore precedes a file "A".
bool precedes(const FileSelectorEntry* a, const FileSelectorEntry* b) {
    return a->is_folder != b->is_folder ? a->is_folder : sjis_compare_nocase(a->name.data(), b->name.data()) < 0;
}

void filesel_insert_sorted(const HostDirEntry& found) {
    const bool is_folder = found.attributes & file_attribute::folder;
    const FileSelectorEntry* entry = &recarray_append(selector->pool, {is_folder, found.name});
    // upper_bound places an entry after those that compare equal, so they keep the order in which
    // the listing gave them.
    selector->rows.insert(std::ranges::upper_bound(selector->rows, entry, precedes), entry);
}

// A folder that cannot be listed leaves the list empty. The first call already delivers an entry,
// hence the test at the end of the loop.
void read_folder() {
    selector->rows.clear();
    recarray_clear(selector->pool);
    HostDirEntry entry;
    const HostFileHandle listing = hostfile_list_first(selector->folder.data(), entry);
    if (listing == HostFileHandle::invalid) return;
    do {
        if (is_offered(entry)) filesel_insert_sorted(entry);
    } while (hostfile_list_next(listing, entry) == 0);
    hostfile_list_close(listing);
}

void filesel_fill_list() {
    // The guard lives until the function returns and so spans the clearing, reading and refilling
    // of the list.
    const DeferredPaint deferred;
    dialog_send(dlgctl_clear_list, list);
    dialog_send(dlgctl_set_text, folder_box, hostfile_path_file_name(selector->folder.data()));
    read_folder();
    int row = 0;
    for (const FileSelectorEntry* entry : selector->rows) {
        dialog_send(dlgctl_add_item, list, "");
        // Rows are added in the order of `rows`, and selected_entry relies on that when it uses
        // the list box's value as an index.
        dialog_send(dlgctl_set_list_item, list, row++, entry->is_folder ? IconId::folder : IconId::document,
                    entry->name.data());
    }
}

void enter(const HostPath& folder) {
    selector->folder = folder;
    filesel_fill_list();
    dialog_send(dlgctl_set_text, name_box, "");
}

// Works on its own copy and cuts the name, then the separator before it: "C:\a\b.d88" becomes
// "C:\a". Given a folder, the same steps lead one level up.
HostPath parent_of(HostPath path) {
    hostfile_path_cut_file_name(path.data());
    hostfile_path_cut_separator(path.data());
    return path;
}

// Until now `folder` is the path to start from.
void filesel_init() {
    dialog_add_controls(controls);
    dialog_send(dlgctl_set_icon, up_button, IconId::parent_folder);
    // The file name must be taken before the next lines cut `folder` down to its parent. Filling
    // the list leaves the name box alone, so the name stays visible.
    dialog_send(dlgctl_set_text, name_box, hostfile_path_file_name(selector->folder.data()));
    dialog_send(dlgctl_set_text, type_box, selector->params.filter_name);
    selector->folder = parent_of(selector->folder);
    filesel_fill_list();
}

const FileSelectorEntry* selected_entry() {
    const int row = form_value(list);
    return row == no_selection ? nullptr : selector->rows[row];
}

void show_selected_name() {
    const FileSelectorEntry* entry = selected_entry();
    if (entry && !entry->is_folder) dialog_send(dlgctl_set_text, name_box, entry->name.data());
}

// Serves both the OK button and the activate event. It goes by the selected row, not by the text
// in the name box, and does nothing without a selection. A folder is entered and the dialog stays
// open.
void filesel_open_selected() {
    const FileSelectorEntry* entry = selected_entry();
    HostPath path{};
    // A path cut to fit would name some other file.
    if (!entry || !hostfile_path_join(path, selector->folder.data(), entry->name.data())) return;
    if (entry->is_folder) return enter(path);
    // Must precede the close, because the destroy event sets `selector` to null.
    selector->chosen = path;
    overlay_close();
}

void on_command(uint16_t id) {
    if (id == list) show_selected_name();
    if (id == up_button) enter(parent_of(selector->folder));
    if (id == dialog_id::ok) filesel_open_selected();
}

void filesel_proc(DialogEvent event, uint16_t id) {
    if (is_dismissal(event, id)) return overlay_close();
    switch (event) {
        case DialogEvent::init: return filesel_init();
        case DialogEvent::command: return on_command(id);
        case DialogEvent::activate: return filesel_open_selected();
        // The null pointer tells filesel_run that the dialog is already gone.
        case DialogEvent::destroy: selector = nullptr; return;
        default: return;
    }
}

}  // namespace

std::optional<HostPath> filesel_run(const FileSelectorParams& params, const char* start_path) {
    FileSelector run{params};
    // A null or empty path, or one that sjis_copy does not accept, falls back to the program's
    // folder.
    if (!start_path || !*start_path || !sjis_copy(run.folder, start_path)) {
        sjis_copy(run.folder, hostfile_program_path(""));
    }
    std::ranges::replace(run.folder, '/', '\\');  // a path written into the settings file by hand may have either

    hostsound_mute(Mute::busy);
    // Closes an open dialog before `selector` is set. If that dialog is an earlier file selector,
    // its destroy event clears the pointer, which would wipe out the new run's if the order were
    // reversed.
    overlay_close();
    selector = &run;
    form_create({499, 227}, {294, 187}, params.title, filesel_proc);
    overlay_modal_loop();
    if (selector) overlay_close();  // the program is ending, and the dialog must not outlive its record
    selector = nullptr;
    hostsound_unmute(Mute::busy);
    return run.chosen;
}

void filesel_floppy(uint32_t drive) {
    const FloppyDrive* floppy = fdd_get_drive(drive);
    if (!floppy) return;
    // A cancelled dialog gives an empty optional, and the drive keeps its disk.
    if (const auto path = filesel_run(floppy_params, floppy->path.data())) diskmedia_change_fdd(drive, path->data());
}

void filesel_hdd(uint8_t drive_code) {
    const size_t unit = sxsi_unit(drive_code);
    // The unit is checked against the array here because it is used as an index just below.
    if (sxsi_is_scsi(drive_code) || unit >= settings.hdd_image.size()) return;
    if (const auto path = filesel_run(hard_disk_params, settings.hdd_image[unit].data())) {
        diskmedia_set_hdd_image(drive_code, path->data());
    }
}

}  // namespace ovx

/*
 * Lists host files through FindFirstFileW, FindNextFileW and FindClose. The first call turns a
 * pattern into a heap-allocated Search, which holds a host folder and the names to try, and hands
 * it out as an opaque handle. Later calls resume at the Search's position and skip names that
 * handheld_name refuses or that have no attributes. FindClose frees the Search.
 */
#include <algorithm>
#include <memory>

#include "platform/code_page.h"
#include "platform/desktop/posix/file_system.h"
#include "platform/desktop/posix/unicode.h"

namespace ovx {
namespace {

constexpr std::u16string_view every_name = u"*.*";

struct Search {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

// A line end in a name would also break the settings file's lines.
bool is_forbidden(WCHAR c) { return c < u' ' || c == u'\\'; }

// None when the program could not ask for the file by that name: it would mean another file, or none.
std::optional<std::u16string> handheld_name(const std::string& host_name) {
    auto name = desktop::from_utf8(host_name);
    if (!name || name->size() >= MAX_PATH || std::any_of(name->begin(), name->end(), is_forbidden)) return std::nullopt;
    BOOL inexpressible = false;
    // With no output buffer the call converts nothing; it is made for the flag that it sets when
    // the code page lacks a character.
    WideCharToMultiByte(CP_ACP, 0, name->c_str(), -1, nullptr, 0, nullptr, &inexpressible);
    if (inexpressible) return std::nullopt;
    return name;
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* found) {
    std::u16string_view folder = pattern;
    auto search = std::make_unique<Search>();
    if (folder.ends_with(every_name)) {
        folder.remove_suffix(every_name.size());
        search->folder = desktop::host_path_of(folder.empty() ? u"\\" : folder);
        search->names = desktop::names_in(search->folder);
    } else {
        const std::string path = desktop::host_path_of(pattern);
        // Without a slash, rfind gives npos and adding 1 wraps to 0: the folder is empty and the
        // whole path is the name. For "/a/b.txt" the folder is "/a/", with the slash that
        // FindNextFileW needs to join the two.
        const size_t name = path.rfind('/') + 1;
        search->folder = path.substr(0, name);
        search->names = {path.substr(name)};
    }
    // On failure the unique_ptr still owns the Search and frees it.
    return FindNextFileW(search.get(), found) ? search.release() : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
    if (search == INVALID_HANDLE_VALUE) return false;
    auto& [folder, names, next] = *static_cast<Search*>(search);
    while (next < names.size()) {
        const std::string& host_name = names[next++];
        const auto name = handheld_name(host_name);
        struct stat status;
        const DWORD attributes = desktop::attributes_of(folder + host_name, status);
        if (!name || attributes == INVALID_FILE_ATTRIBUTES) continue;

        *found = {
            .dwFileAttributes = attributes,
            .ftLastWriteTime = desktop::file_time_of(status.st_mtim),
            .nFileSizeLow = attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : static_cast<DWORD>(status.st_size),
            .dwOID = desktop::object_id_of(status),
            .cFileName = {},
        };
        // copy adds no terminator; the zeros in cFileName do, as handheld_name refuses names of
        // MAX_PATH units or more.
        name->copy(found->cFileName, name->size());
        return true;
    }
    return false;
}

BOOL FindClose(HANDLE search) {
    if (search == INVALID_HANDLE_VALUE) return false;
    delete static_cast<Search*>(search);
    return true;
}

}  // namespace ovx

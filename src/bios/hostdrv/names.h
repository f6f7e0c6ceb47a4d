// DOS names in the form of a file control block: eight bytes of name and three of extension, padded with blanks.
#pragma once

#include <array>
#include <string_view>

#include "common/host_path.h"

namespace ovx {

using FcbName = std::array<char, 11>;

constexpr FcbName fcb_name(const char (&text)[12]) {
    FcbName name{};
    for (size_t i = 0; i < name.size(); ++i) name[i] = text[i];
    return name;
}

constexpr bool has_base_name(const FcbName& name) { return name[0] != ' '; }

// The name under which the guest sees a host file. Characters that DOS does not allow are dropped.
FcbName hostdrv_make_dos_name(const char* host_name);

// Takes one component off the front of a guest path. One that is too long leaves its rest there.
FcbName hostdrv_parse_name(std::string_view& path);

// The host name for a file that the guest creates. False when the host would read more into it than a name.
bool hostdrv_make_host_name(HostPath& host_name, const FcbName& name);

// '?' in the pattern stands for any character.
bool hostdrv_match_name(const FcbName& pattern, const FcbName& name);

}  // namespace ovx

/*
 * Reads an assembled guest program by name, and aborts the whole test process if that yields no
 * bytes.
 */
#include "support/guest_program.h"

#include <cstdio>
#include <cstdlib>

#include "support/temp_folder.h"

namespace ovx {

Bytes guest_program(const std::string& name) {
    Bytes code = read_host_file(OVX_GUEST_FOLDER "/" + name + ".bin");
    if (code.empty()) {
        std::fprintf(stderr, "no guest program \"%s\"\n", name.c_str());
        std::abort();
    }
    return code;
}

}  // namespace ovx

/*
 * Lets the processes of one folder find each other through a local datagram socket.
 * instance_set_folder must come first, since claiming and knocking both use the name it makes from
 * the folder's device and inode, which is the same for every path to the folder. Whoever binds the
 * name has the folder, and reads there the knocks of the others.
 */
#include "platform/desktop/sdl/instance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ovx {
namespace {

sockaddr_un name;
int channel = -1;

const sockaddr* address() { return reinterpret_cast<const sockaddr*>(&name); }

}  // namespace

void instance_set_folder(const std::string& folder) {
    struct stat status {};
    stat(folder.c_str(), &status);

    // A name that starts with a zero byte is not in the file system.
    name = {.sun_family = AF_UNIX, .sun_path{}};
    std::snprintf(name.sun_path + 1, sizeof name.sun_path - 1, "ovx/%jx/%jx", uintmax_t{status.st_dev},
                  uintmax_t{status.st_ino});
}

bool instance_claim() {
    instance_release();
    channel = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Only a name in use counts as a refusal. After any other failure the program may run, though
    // nobody can knock.
    return bind(channel, address(), sizeof name) == 0 || errno != EADDRINUSE;
}

void instance_release() {
    if (channel >= 0) close(channel);
    channel = -1;
}

void instance_knock() { sendto(channel, "", 1, 0, address(), sizeof name); }

bool instance_was_knocked() {
    char byte = 0;
    return channel >= 0 && recv(channel, &byte, 1, 0) > 0;
}

}  // namespace ovx

// The functions of INT 2Fh, AH = 11h. Each answers in the request's registers, or passes the call on.
#pragma once

#include "bios/hostdrv/request.h"

namespace ovx {

// On the drive and its folders
void hostdrv_install_check(HostDriveRequest& request);
void hostdrv_redirection(HostDriveRequest& request);
void hostdrv_chdir(HostDriveRequest& request);
void hostdrv_get_attributes(HostDriveRequest& request);
void hostdrv_set_attributes(HostDriveRequest& request);
void hostdrv_rename(HostDriveRequest& request);
void hostdrv_delete(HostDriveRequest& request);
void hostdrv_find_first(HostDriveRequest& request);
void hostdrv_find_next(HostDriveRequest& request);

// On an entry of the system file table
void hostdrv_open(HostDriveRequest& request);
void hostdrv_create(HostDriveRequest& request);
void hostdrv_extended_open(HostDriveRequest& request);
void hostdrv_close(HostDriveRequest& request);
void hostdrv_commit(HostDriveRequest& request);
void hostdrv_read(HostDriveRequest& request);
void hostdrv_write(HostDriveRequest& request);
void hostdrv_seek_from_end(HostDriveRequest& request);
void hostdrv_lock(HostDriveRequest& request);
void hostdrv_unlock(HostDriveRequest& request);
void hostdrv_ext_attributes(HostDriveRequest& request);

}  // namespace ovx

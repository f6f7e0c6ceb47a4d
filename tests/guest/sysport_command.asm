; Sends the CX bytes at `command` to the system port, as the host drive's driver does, and halts.
; The carry flag goes in as the caller set it, and the flags come out as the command left them.

        cpu     286
        org     0

        mov     dx, 7EFh
        mov     si, command
.next:  lodsb
        out     dx, al
        loop    .next
        hlt

command:

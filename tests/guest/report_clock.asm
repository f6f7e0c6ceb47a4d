; A boot sector for a hard disk. It asks the system port for the processor's clock, writes the reply to the disk, and
; switches the machine off.
cpu 186

SYSTEM_PORT     equ 0x7EF
REPORT_SECTOR   equ 8
SECTOR_SIZE     equ 256
BUFFER          equ 0x3000              ; segment

%macro say 1
        mov     dx, SYSTEM_PORT
        mov     si, %1
        mov     cx, %1 %+ _size
        rep     outsb
%endmacro

        cld
        push    cs
        pop     ds
        push    BUFFER
        pop     es

        say     clock
        xor     di, di
        mov     cx, SECTOR_SIZE         ; after the reply come zeros
        rep     insb

        mov     ax, 0x0500              ; write to the first drive, by sector number
        mov     bx, SECTOR_SIZE
        mov     cx, REPORT_SECTOR
        xor     dx, dx
        xor     bp, bp
        int     0x1B

        say     poweroff
        jmp     $

clock:          db      "clock"
clock_size      equ     $ - clock
poweroff:       db      "poweroff"
poweroff_size   equ     $ - poweroff

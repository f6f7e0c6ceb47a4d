; A boot sector that lets a number of frames pass and then switches the machine off.
; The number is the program's last word, and 0 unless it is patched.
cpu 186

TEXT_GDC_STATUS equ 0x60
VERTICAL_SYNC   equ 0x20
SYSTEM_PORT     equ 0x7EF

        cld
        push    cs
        pop     ds
        mov     cx, [frames]
        jcxz    power_off
frame:
        in      al, TEXT_GDC_STATUS
        test    al, VERTICAL_SYNC
        jnz     frame
.display:
        in      al, TEXT_GDC_STATUS
        test    al, VERTICAL_SYNC
        jz      .display
        loop    frame

power_off:
        mov     dx, SYSTEM_PORT
        mov     si, command
        mov     cx, frames - command
        rep     outsb
        jmp     $

command:        db      "poweroff"
frames:         dw      0

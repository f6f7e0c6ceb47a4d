; A boot sector that fills the screen with four coloured quarters, and shows the code of the last key in the middle:
; eight squares from the top bit down, white for 1 and black for 0. ESC switches the machine off.
cpu 186

BLUE_PLANE      equ 0xA800
RED_PLANE       equ 0xB000
GREEN_PLANE     equ 0xB800
BLUE            equ 1
RED             equ 2
GREEN           equ 4

LINE            equ 80                  ; bytes
SQUARE          equ 4                   ; bytes: 32 pixels
FIRST_SQUARE    equ 184 * LINE + 24
NO_KEY          equ 0xFF
SYSTEM_PORT     equ 0x7EF

%macro crt_bios 1
        mov     ah, %1
        int     0x18
%endmacro

%macro quarter 2                        ; offset, colour
        mov     di, %1
        mov     bl, %2
        call    fill
%endmacro

        cld
        push    cs
        pop     ds
        crt_bios 0x0D                   ; text off
        mov     ch, 0xC0                ; 640 x 400 in colour
        crt_bios 0x42
        crt_bios 0x40                   ; graphics on

        mov     bp, LINE / 2
        mov     dx, 200
        quarter 0, BLUE
        quarter LINE / 2, RED
        quarter 200 * LINE, GREEN
        quarter 200 * LINE + LINE / 2, RED | GREEN

        mov     ah, NO_KEY
show_key:
        mov     bh, ah
        mov     di, FIRST_SQUARE
        mov     bp, SQUARE
        mov     dx, 32
.square:
        shl     bh, 1
        sbb     bl, bl
        call    fill
        add     di, bp
        cmp     di, FIRST_SQUARE + 8 * SQUARE
        jne     .square

        crt_bios 0x00                   ; wait for a key
        test    ah, ah
        jnz     show_key

        mov     dx, SYSTEM_PORT
        mov     si, command
        mov     cx, command_size
        rep     outsb
        jmp     $

; Fills BP bytes by DX lines at DI with the colour in BL.
fill:
        pusha
        mov     si, planes
.plane:
        mov     es, [si]
        shr     bl, 1
        sbb     al, al
        pusha
.line:
        mov     cx, bp
        rep     stosb
        sub     di, bp
        add     di, LINE
        dec     dx
        jnz     .line
        popa
        add     si, 2
        cmp     si, planes + 6
        jne     .plane
        popa
        ret

planes:         dw      BLUE_PLANE, RED_PLANE, GREEN_PLANE
command:        db      "poweroff"
command_size    equ     $ - command

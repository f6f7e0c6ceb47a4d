; A boot sector for a hard disk. Without end, it changes the picture and then writes the new pattern to the disk, so
; that its progress can be followed with and without a screen.
cpu 186

BLUE_PLANE      equ 0xA800
PLANE_SIZE      equ 80 * 400
SCRATCH_SECTOR  equ 8

        cld
        mov     ah, 0x40                ; graphics on
        int     0x18
        push    BLUE_PLANE
        pop     es
again:
        inc     si
        mov     ax, si
        xor     di, di
        mov     cx, PLANE_SIZE / 2
        rep     stosw

        mov     ax, 0x0500              ; write to the first drive, by sector number
        mov     bx, 256
        mov     cx, SCRATCH_SECTOR
        xor     dx, dx
        xor     bp, bp
        int     0x1B
        jmp     again

; A boot sector that moves the head of the first 1 MB drive between cylinders 0 and 40 for ever, through the disk BIOS.
cpu 186

SEEK    equ 0x10
DRIVE   equ 0x90                        ; the first of the 1 MB interface

        sti
again:
        mov     ax, SEEK << 8 | DRIVE
        mov     cx, 40
        int     0x1B
        mov     ax, SEEK << 8 | DRIVE
        xor     cx, cx
        int     0x1B
        jmp     again

; A piece of ROM BASIC at F538Eh that guest software reads or calls where it expects it: it chooses three
; parameter bytes by bit 4 of the byte at ES:DI, and runs on into whatever follows.

%include "machine.inc"

PARAMETERS      equ 09D6h

%macro set_parameters 3
        mov     byte [PARAMETERS], %1
        mov     byte [PARAMETERS + 1], %2
        mov     byte [PARAMETERS + 2], %3
%endmacro

        test    byte [es:di], 10h
        jz      short bit_clear
        set_parameters 1Ah, 70h, 71h
        jmp     near done
bit_clear:
        set_parameters 1Bh, 4Bh, 48h
done:   exactly 39

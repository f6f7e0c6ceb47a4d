; The LIO block at F990:0000: the table from which a program installs the graphics interrupts, their trap stubs,
; and the one-byte glyphs that the kanji ROM lacks.

%include "machine.inc"

ENTRIES         equ 17
STUB_SIZE       equ 4
KANJI_ENTRY     equ 13

%macro vector 2
        dw      %1, %2
%endmacro

        dw      ENTRIES, 0
%assign n 0
%rep ENTRIES - 1
  %if n == KANJI_ENTRY
        vector  0A0h + n, kanji
  %else
        vector  0A0h + n, stubs + n * STUB_SIZE
  %endif
  %assign n n + 1
%endrep
        vector  0CEh, stubs + n * STUB_SIZE

        fixed   0050h
stubs:
%rep ENTRIES
        trap
        sti
        jmp     short await_drawing
%endrep

        exactly 0094h
await_drawing:
        trap
        iret

        fixed   00A0h
        incbin  "lio_glyphs.bin"        ; 7Ch, 7Eh, 80h-9Fh, E0h-FFh

        exactly 04C0h
kanji:  jmp     near stubs + KANJI_ENTRY * STUB_SIZE

        exactly 1219

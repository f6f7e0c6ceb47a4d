; What stands at E800:0000 in place of ROM BASIC: it shows a message and halts.

%include "machine.inc"

INT_CRT         equ 18h
SET_TEXT_MODE   equ 0A04h               ; 80 x 25
SHOW_TEXT       equ 0Ch
CLEAR_TEXT      equ 16h
WHITE_BLANK     equ 0E120h

start:  jmp     short nothing_booted
        exactly 0002h                   ; where a disk enters BASIC
        mov     si, basic_message
        jmp     short show
nothing_booted:
        mov     si, disk_message

show:   mov     ax, SET_TEXT_MODE
        int     INT_CRT
        mov     ah, SHOW_TEXT
        int     INT_CRT
        mov     ah, CLEAR_TEXT
        mov     dx, WHITE_BLANK
        int     INT_CRT
        cli
        cld
        push    TEXT_SEGMENT
        pop     es
        cs lodsw
        mov     di, ax
.next:  cs lodsw
        test    ax, ax
        jz      .halt
        stosw
        test    ah, ah
        jz      .next
        inc     di                      ; a kanji covers the next cell too
        inc     di
        jmp     .next
.halt:  hlt
        jmp     .halt

; A message is its offset in text VRAM, then the words of its cells, then 0.

%macro kanji 1-*
  %rep %0
        db      (%1 >> 8) - 20h, %1 & 0FFh
    %rotate 1
  %endrep
%endmacro

disk_message:
        dw      07ACh
        kanji   2537h, 2539h, 2546h, 2560h                              ; システム
        kanji   2547h, 2523h, 2539h, 252Fh, 2472h                       ; ディスクを
        kanji   253Bh, 2543h, 2548h, 2437h, 2446h                       ; セットして
        kanji   242Fh, 2440h, 2435h, 2424h                              ; ください
        dw      0

basic_message:
        dw      07AEh
        dw      __?utf16?__("BASIC")
        kanji   244Eh, 352Fh, 4630h, 244Bh, 244Fh                       ; の起動には
        dw      __?utf16?__(" BIOS.ROM")
        kanji   242Ch, 492Ch, 4D57h, 2447h, 2439h                       ; が必要です
        dw      0

        fixed   147

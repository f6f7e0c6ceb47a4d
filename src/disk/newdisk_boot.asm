; The boot program of a new hard disk: it says that the disk is not formatted, and stops.

        bits    16
        cpu     8086
        org     0

TEXT_VRAM       equ     0A000h
ROW_BYTES       equ     160
CRT_BIOS        equ     18h
SET_TEXT_MODE   equ     0Ah
FILL_SCREEN     equ     16h

; JIS X 0208 codes as text memory holds them: the row less 20h, then the column.
%macro jis 1-*
  %rep %0
        db      (%1 >> 8) - 20h, %1 & 0FFh
    %rotate 1
  %endrep
%endmacro

%macro assert_at 1
  %if $ - $$ != %1
    %error the code is not at %1
  %endif
%endmacro

        jmp     short start
        nop
        nop
        db      "IPL1", 0, 0, 0, 1Eh            ; marks a hard disk's boot sector

        assert_at 0Ch
start:  mov     ax, SET_TEXT_MODE << 8 | 04h    ; 80 x 25 cells
        int     CRT_BIOS
        mov     ah, FILL_SCREEN
        mov     dx, 0E1h << 8 | ' '             ; white blanks
        int     CRT_BIOS

        cli
        cld
        mov     ax, TEXT_VRAM
        mov     es, ax
        mov     si, message
        xor     di, di
        call    print
        mov     di, ROW_BYTES
        call    print
.stop:  hlt
        jmp     short .stop

; Copies the line at CS:SI to ES:DI. A double-width character is stored in the first of its two cells.
        assert_at 30h
print:  cs lodsw
        test    ax, ax
        jz      .done
        stosw
        inc     di
        inc     di
        jmp     short print
.done:  ret

        assert_at 3Ch
message:
        ; "This hard-disk image is not formatted."
        jis     2433h, 244Eh, 254Fh, 213Ch, 2549h  ; このハード
        jis     2547h, 2523h, 2539h, 252Fh  ; ディスク
        jis     2524h, 2561h, 213Ch, 2538h, 244Fh  ; イメージは
        jis     2555h, 2529h, 213Ch, 255Eh, 2543h, 2548h  ; フォーマット
        jis     2435h, 246Ch, 2446h, 2424h, 245Eh, 243Bh, 2473h, 2125h  ; されていません．
        dw      0

        assert_at 76h
        ; "Insert a disk image, and then reset."
        jis     2547h, 2523h, 2539h, 252Fh  ; ディスク
        jis     2524h, 2561h, 213Ch, 2538h, 2472h  ; イメージを
        jis     415Eh, 467Eh, 3865h, 2124h  ; 挿入後，
        jis     256Ah, 253Bh, 2543h, 2548h  ; リセット
        jis     2437h, 2446h, 323Ch, 2435h, 2424h, 2125h  ; して下さい．
        dw      0

        assert_at 166

; The eight key-code tables at FD80:0E00: the code that each scan code 00h-5Fh gives under a state of the shift keys.
; The function keys, scan codes 62h-6Bh, take the last ten places.

%include "machine.inc"

NONE            equ 0FFh
TABLE_SIZE      equ 96

; Normal
        exactly 0 * TABLE_SIZE
        db      1Bh, "1234567890-^\", 08h, 09h                                      ; 00h ESC, digits, BS, TAB
        db      "qwertyuiop@[", 0Dh                                                 ; 10h top letters, RETURN
        db      "asdfghjkl;:]"                                                      ; 1Dh middle letters
        db      "zxcvbnm,./", NONE                                                  ; 29h bottom letters
        db      " ", 35h, 0, 0, 0, 0, 0, 0, 0, 0, 3Eh, 0                            ; 34h space, XFER, editing keys, HELP
        db      "-/789*456+123=0,."                                                 ; 40h number pad
        db      51h, NONE, NONE, NONE, NONE                                         ; 51h NFER
        db      62h, 63h, 64h, 65h, 66h, 67h, 68h, 69h, 6Ah, 6Bh                    ; 56h f1-f10

; SHIFT
        exactly 1 * TABLE_SIZE
        db      1Bh, "!", 22h, "#$%&'()0=~|", 08h, 09h
        db      "QWERTYUIOP~{", 0Dh
        db      "ASDFGHJKL+*}"
        db      "ZXCVBNM<>?_"
        db      " ", 0A5h, 0, 0, 0, 0, 0, 0, 0, 0, 0AEh, 0
        db      "-/789*456+123=0,."
        db      0A1h, NONE, NONE, NONE, NONE
        db      82h, 83h, 84h, 85h, 86h, 87h, 88h, 89h, 8Ah, 8Bh

; CAPS
        exactly 2 * TABLE_SIZE
        db      1Bh, "1234567890-^\", 08h, 09h
        db      "QWERTYUIOP@[", 0Dh
        db      "ASDFGHJKL;:]"
        db      "ZXCVBNM,./", NONE
        db      " ", 35h, 0, 0, 0, 0, 0, 0, 0, 0, 3Eh, 0
        db      "-/789*456+123=0,."
        db      0A1h, NONE, NONE, NONE, NONE
        db      62h, 63h, 64h, 65h, 66h, 67h, 68h, 69h, 6Ah, 6Bh

; SHIFT + CAPS
        exactly 3 * TABLE_SIZE
        db      1Bh, "!", 22h, "#$%&'()0=`|", 08h, 09h
        db      "qwertyuiop~{", 0Dh
        db      "asdfghjkl+*}"
        db      "zxcvbnm<>?_"
        db      " ", 0A5h, 0, 0, 0, 0, 0, 0, 0, 0, 0AEh, 0
        db      "-/789*456+123=0,."
        db      0A1h, NONE, NONE, NONE, NONE
        db      82h, 83h, 84h, 85h, 86h, 87h, 88h, 89h, 8Ah, 8Bh

; Kana
        exactly 4 * TABLE_SIZE
        db      1Bh, 0C7h, 0CCh, 0B1h, 0B3h, 0B4h, 0B5h, 0D4h, 0D5h, 0D6h, 0DCh, 0CEh, 0CDh, 0B0h, 08h, 09h
        db      0C0h, 0C3h, 0B2h, 0BDh, 0B6h, 0DDh, 0C5h, 0C6h, 0D7h, 0BEh, 0DEh, 0DFh, 0Dh
        db      0C1h, 0C4h, 0BCh, 0CAh, 0B7h, 0B8h, 0CFh, 0C9h, 0D8h, 0DAh, 0B9h, 0D1h
        db      0C2h, 0BBh, 0BFh, 0CBh, 0BAh, 0D0h, 0D3h, 0C8h, 0D9h, 0D2h, 0DBh
        db      " ", 35h, 0, 0, 0, 0, 0, 0, 0, 0, 3Eh, 0
        db      "-/789*456+123=0,."
        db      51h, NONE, NONE, NONE, NONE
        db      62h, 63h, 64h, 65h, 66h, 67h, 68h, 69h, 6Ah, 6Bh

; Kana + SHIFT
        exactly 5 * TABLE_SIZE
        db      1Bh, 0C7h, 0CCh, 0A7h, 0A9h, 0AAh, 0ABh, 0ACh, 0ADh, 0AEh, 0A6h, 0CEh, 0CDh, 0B0h, 08h, 09h
        db      0C0h, 0C3h, 0A8h, 0BDh, 0B6h, 0DDh, 0C5h, 0C6h, 0D7h, 0BEh, 0DEh, 0A2h, 0Dh
        db      0C1h, 0C4h, 0BCh, 0CAh, 0B7h, 0B8h, 0CFh, 0C9h, 0D8h, 0DAh, 0B9h, 0A3h
        db      0AFh, 0BBh, 0BFh, 0CBh, 0BAh, 0D0h, 0D3h, 0A4h, 0A1h, 0A5h, 0DBh
        db      " ", 0A5h, 0, 0, 0, 0, 0, 0, 0, 0, 0AEh, 0
        db      "-/789*456+123=0,."
        db      0A1h, NONE, NONE, NONE, NONE
        db      82h, 83h, 84h, 85h, 86h, 87h, 88h, 89h, 8Ah, 8Bh

; GRPH
        exactly 6 * TABLE_SIZE
        db      1Bh, "<>{}", 0A2h, 0A3h, 0A5h, "[]k", 8Ch, 8Bh, 0F1h, 08h, 09h
        db      9Ch, 9Dh, 0E4h, 0E5h, 0EEh, 0EFh, 0F0h, 0E8h, 0E9h, 8Dh, 8Ah, NONE, 0Dh
        db      9Eh, 9Fh, 0E6h, 0E7h, 0ECh, 0EDh, 0EAh, 0EBh, 8Eh, 89h, 94h, NONE
        db      80h, 81h, 82h, 83h, 84h, 85h, 86h, "{}", 97h, NONE
        db      " ", 35h, 0, 0, 0, 0, 0, 0, 0, 0, NONE, 0
        db      "-/", 98h, 91h, 99h, 95h, 0E1h, 0E2h, 0E3h, 0E0h, 93h, 8Fh, 92h, 96h, 9Ah, 90h, 9Bh
        db      51h, NONE, NONE, NONE, NONE
        db      NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE

; CTRL
        exactly 7 * TABLE_SIZE
        db      1Bh, 92h, 93h, 94h, 95h, 96h, 97h, 98h, 99h, 9Ah, 9Bh, NONE, 1Eh, 1Ch, 08h, 09h
        db      11h, 17h, 05h, 12h, 14h, 19h, 15h, 09h, 0Fh, 10h, 0, 1Bh, 0Dh
        db      01h, 13h, 04h, 06h, 07h, 08h, 0Ah, 0Bh, 0Ch, NONE, NONE, 1Dh
        db      1Ah, 18h, 03h, 16h, 02h, 0Eh, 0Dh, NONE, NONE, NONE, 1Fh
        db      " ", 0B5h, 0, 0, 0, 0, 0, 0, 0, 0, NONE, 0
        db      "-/789*456+123=0,."
        db      0B1h, NONE, NONE, NONE, NONE
        db      92h, 93h, 94h, 95h, 96h, 97h, 98h, 99h, 9Ah, 9Bh

        exactly 8 * TABLE_SIZE

; A boot sector for a 1.25 MB disk that uses the BIOS as DOS and games do. After each step it appends a word to a
; report at 2000:0000, and it halts at the end or at the first call that fails.
cpu 286

REPORT          equ 0x2000
LOADED          equ 0x3000
COPIED          equ 0x4000
LIO_DATA        equ 0x6000
EXTENDED        equ 0x120000
TRACK_BYTES     equ 8 * 1024

%macro disk 4                           ; command, cylinder, head << 8 | record, bytes
        mov     ah, %1
        mov     al, [boot_device]
        mov     cx, 0x0300 | %2
        mov     dx, %3
        mov     bx, %4
        int     0x1B
        jnc     %%ok
        jmp     failed
%%ok:
%endmacro

%macro descriptor 2
        dw      0xFFFF, (%1) & 0xFFFF, %2 << 8 | (%1) >> 16, 0
%endmacro

        cld
        xor     ax, ax
        mov     es, ax
        push    cs
        pop     ds
        mov     al, [es:0x584]
        mov     [boot_device], al
        call    report

        ; The rest of cylinder 0 and all of cylinder 1, both sides at once.
        push    LOADED
        pop     es
        xor     bp, bp
        disk    0xD6, 0, 0x0002, 2 * TRACK_BYTES - 1024
        add     bp, bx
        disk    0xD6, 1, 0x0001, 2 * TRACK_BYTES

        ; A new track, with its first sector written and verified.
        push    cs
        pop     es
        mov     bp, sector_ids
        disk    0x5D, 5, 0x01E5, 32
        push    LOADED
        pop     es
        xor     bp, bp
        disk    0x55, 5, 0x0101, 1024
        disk    0x51, 5, 0x0101, 2048

        xor     ah, ah
        int     0x18
        call    report

        ; Ten ticks of the interval timer, measured by the time stamp counter in units of 1/1200 s.
        push    cs
        pop     es
        in      ax, 0x5E
        mov     si, ax
        mov     ah, 2
        mov     bx, time_up
        mov     cx, 10
        int     0x1C
sleep:  hlt
        cmp     byte [woken], 0
        je      sleep
        in      ax, 0x5E
        sub     ax, si
        call    report

        ; To extended memory and back.
        mov     bx, source - 0x10
        call    move_block
        mov     bx, extended - 0x10
        call    move_block

        ; A look at it from protected mode, which only a CPU reset leaves.
        cli
        push    cs
        push    real_again
        xor     ax, ax
        mov     es, ax
        mov     [es:0x404], sp
        mov     [es:0x406], ss
        mov     al, 0x0E
        out     0x37, al
        out     0xF2, al
        lgdt    [gdt]
        mov     al, 1
        lmsw    ax
        mov     ax, extended - gdt
        mov     es, ax
        mov     ax, [es:0]
        mov     [seen], ax
        out     0xF0, al
        hlt
real_again:
        push    cs
        pop     ds
        mov     al, 0x0F
        out     0x37, al
        sti
        mov     ax, [seen]
        call    report
        smsw    ax
        and     ax, 1
        call    report

        ; The LIO, installed from its own table.
        xor     ax, ax
        mov     es, ax
        push    0xF990
        pop     ds
        mov     cx, [0]
        mov     si, 4
install:
        lodsw
        imul    di, ax, 4
        movsw
        mov     ax, ds
        stosw
        loop    install
        push    LIO_DATA
        pop     ds
        int     0xA0
        xor     bx, bx
        mov     word [bx], 100
        mov     word [bx + 2], 50
        mov     byte [bx + 4], 5
        int     0xA6
        int     0xAF
        push    cs
        pop     ds
        call    report

        mov     ah, 0x12                ; is the printer ready?
        xor     al, al
        int     0x1A
        call    report
        mov     ax, 0x0200              ; the serial port was never opened
        int     0x19
failed: call    report
        cli
        hlt

move_block:
        mov     ah, 0x90
        xor     si, si
        xor     di, di
        mov     cx, 4 * TRACK_BYTES - 1024
        stc
        int     0x1F
        jc      failed
        ret

time_up:
        mov     byte [cs:woken], 1
        iret

report: push    es
        les     di, [report_end]
        stosw
        mov     [report_end], di
        pop     es
        ret

report_end:     dw 0, REPORT
boot_device:    db 0
woken:          db 0
seen:           dw 0

gdt:            dw 0xFFFF, (0x1FC00 + gdt - $$) & 0xFFFF, 1, 0
source:         descriptor LOADED << 4, 0x93
extended:       descriptor EXTENDED, 0x93
                descriptor COPIED << 4, 0x93

sector_ids:
%assign record 1
%rep 8
        db      5, 1, record, 3
%assign record record + 1
%endrep
        times   1024 - ($ - $$) db 0

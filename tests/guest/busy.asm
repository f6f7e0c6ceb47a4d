; A boot sector that keeps the whole machine busy for ever: timers, graphics, floppy, MIDI and every sound board.
; Whatever it reads goes into one running hash, from which all its next steps are drawn, so the smallest difference
; between two machines soon shows in memory and on the screen.

        cpu     286
        org     0

SECTOR  equ     1000h                   ; buffers and counters, past the code
HASH    equ     2000h
TICKS   equ     2002h
SECTORS equ     2004h
DISK_UP equ     2006h

%macro outb 2
        mov     al, %2
        out     %1, al
%endmacro

%macro vector 2
        mov     word [es:%1 * 4], %2
        mov     [es:%1 * 4 + 2], cs
%endmacro

        cli
        cld
        mov     ax, cs
        mov     ds, ax
        mov     ss, ax
        mov     sp, 4000h
        push    0
        pop     es
        vector  08h, timer
        vector  0Ah, vsync
        vector  13h, floppy
        vector  14h, sound
        vector  15h, sound
        mov     si, setup
.setup: lodsw
        xchg    ax, dx
        lodsb
        out     dx, al
        cmp     si, setup_end
        jb      .setup
        sti

; Seeks to a cylinder, and reads or writes one of its sectors by DMA.
disk:   mov     bx, [HASH]
        and     bh, 1Fh
        inc     bh                      ; never the boot track
        mov     al, 0Fh                 ; SEEK
        call    send
        mov     al, 0
        call    send
        mov     al, bh
        call    send
        call    await
        mov     al, 08h                 ; SENSE INTERRUPT STATUS
        call    send
        call    results

        outb    15h, 06h                ; mask channel 2
        out     19h, al
        mov     al, 46h                 ; to memory; and READ DATA
        mov     di, 46h
        test    bl, 80h
        jz      .dma
        mov     al, 4Ah                 ; from memory; and WRITE DATA
        dec     di
.dma:   out     17h, al
        mov     ax, ds
        rol     ax, 4
        mov     cx, ax
        and     al, 0F0h
        and     cl, 0Fh
        add     ax, SECTOR
        adc     cl, 0
        out     09h, al
        outb    09h, ah
        outb    23h, cl
        outb    0Bh, 0FFh
        outb    0Bh, 03h
        outb    15h, 02h

        xchg    ax, di
        call    send
        mov     al, 0
        call    send
        mov     al, bh
        call    send
        mov     al, 0
        call    send
        mov     al, bl
        and     al, 7
        inc     al
        call    send
        mov     si, read_tail
.tail:  lodsb
        call    send
        cmp     si, read_tail + 4
        jb      .tail
        call    await
        call    results
        mov     ax, [SECTOR]
        call    mix
        mov     [SECTOR], ax
        inc     word [SECTORS]
        jmp     disk

send:   mov     ah, al
.wait:  in      al, 90h
        and     al, 0C0h
        cmp     al, 80h
        jne     .wait
        outb    92h, ah
        ret

await:  shr     byte [DISK_UP], 1
        jnc     await
        ret

results:
        in      al, 90h
        test    al, 40h
        jz      .done
        in      al, 92h
        call    mix
        jmp     results
.done:  ret

; Stirs AX into the hash, and returns the new one.
mix:    xor     ax, [HASH]
        imul    ax, ax, 25173
        add     ax, 13849
        rol     ax, 5
        mov     [HASH], ax
        ret

timer:  pusha
        push    es
        inc     word [TICKS]
        mov     si, sources
.read:  lodsw
        xchg    ax, dx
        xor     ax, ax
        in      al, dx
        call    mix
        cmp     si, sources_end
        jb      .read

.write: lodsw                           ; targets follow sources
        xchg    ax, dx
        lodsw
        xchg    ax, bx
        call    mix
        and     al, bl
        or      al, bh
        out     dx, al
        cmp     si, targets_end
        jb      .write

        call    mix                     ; graphics, through whatever the charger is set to
        push    0A800h
        pop     es
        mov     di, ax
        shr     di, 2
        xor     ax, [es:di]
        mov     cx, 8
        rep stosw
        push    0A000h                  ; a character
        pop     es
        and     di, 0FFEh
        stosb
        push    0C000h                  ; extended memory, through an EMS window
        pop     es
        xor     [es:di], ax
        pop     es
        popa
        push    ax
        jmp     master

floppy: mov     byte [DISK_UP], 1
sound:  push    ax
        outb    08h, 20h
        jmp     stamp
vsync:  push    ax
        out     64h, al
stamp:  in      ax, 5Ch
        call    mix
master: outb    00h, 20h
        pop     ax
        iret

read_tail:
        db      3, 8, 1Bh, 0FFh         ; N, EOT, GPL, DTL

%macro set 2
        dw      %1
        db      %2
%endmacro

setup:  set     62h, 0Dh                ; text and graphics on, in 16 colours, with the EGC allowed
        set     0A2h, 0Dh
        set     68h, 0Fh
        set     6Ah, 01h
        set     6Ah, 07h
        set     64h, 0
        set     77h, 36h                ; 600 ticks a second
        set     71h, 00h
        set     71h, 10h
        set     77h, 76h                ; the beeper
        set     37h, 06h
        set     0BEh, 03h               ; 1 MB floppy, with DMA
        set     94h, 18h
        set     7FDFh, 93h              ; the mouse interrupts
        set     7FDDh, 0
        set     0A460h, 1               ; an OPNA's extensions
        set     0A468h, 0B1h            ; the 86 board's PCM plays, and interrupts
        set     0F44h, 09h              ; so does the CS4231
        set     0F45h, 41h
        set     18Eh, 36h               ; the -14 board's timer
        set     0DEh, 36h               ; the AMD-98's
        set     0E0D2h, 95h             ; the MIDI interface's clock
        set     8E9h, 1
        set     02h, 7Ah
        set     0Ah, 0C7h
setup_end:

sources:
        dw      71h, 73h, 5Ch, 60h, 0A0h, 0A9h, 33h, 35h, 7FD9h, 7FDDh, 0E0D0h, 0E0D2h
        dw      88h, 8Ah, 188h, 18Ah, 18Ch, 18Eh, 58Ah, 0DAh, 0DBh, 0A466h, 0A468h, 0F45h, 0F46h
sources_end:

; A port, the bits of its value that are random, and the bits that are set.
%macro vary 3
        dw      %1
        db      %2, %3
%endmacro

        vary    0A8h, 0Fh, 0            ; a colour of the palette
        vary    0AAh, 0Fh, 0
        vary    0ACh, 0Fh, 0
        vary    0AEh, 0Fh, 0
        vary    0A6h, 01h, 0            ; the bank, the chargers
        vary    6Ah, 01h, 04h
        vary    7Ch, 0CFh, 0
        vary    7Eh, 0FFh, 0
        vary    4A4h, 0FFh, 0           ; the EGC's operation, shift and length
        vary    4A5h, 0Fh, 0
        vary    4ACh, 0FFh, 0
        vary    4AEh, 0FFh, 0
        vary    76h, 0Fh, 0             ; smooth scrolling
        vary    8E1h, 0FCh, 0
        vary    20h, 3Bh, 0             ; the clock chip
        vary    0A1h, 1Fh, 21h          ; a line of a user-defined character
        vary    0A3h, 01h, 56h
        vary    0A5h, 2Fh, 0
        vary    0A9h, 0FFh, 0
        vary    73h, 0FFh, 08h
        vary    188h, 0FFh, 0           ; any FM or PSG register
        vary    18Ah, 0FFh, 0
        vary    188h, 0Fh, 20h          ; the FM timers and keys
        vary    18Ah, 0FFh, 0
        vary    18Ch, 0FFh, 0           ; the second bank, ADPCM included
        vary    18Eh, 0FFh, 0
        vary    588h, 0FFh, 0           ; the Spark board's second chip
        vary    58Ah, 0FFh, 0
        vary    88h, 0FFh, 0
        vary    8Ah, 0FFh, 0
        vary    8Ch, 0FFh, 0
        vary    0D8h, 0Fh, 0
        vary    0D9h, 0Fh, 0
        vary    0DBh, 0FFh, 0
        vary    0DAh, 0FFh, 0
        vary    0DCh, 0FFh, 10h
        vary    0A46Ch, 0FFh, 0
        vary    0A46Ch, 0FFh, 0
        vary    0F44h, 07h, 0           ; the CS4231's mixer
        vary    0F45h, 0FFh, 0
        vary    0F47h, 0FFh, 0
        vary    0E0D2h, 00h, 0D0h       ; a MIDI message
        vary    0E0D0h, 3Fh, 90h
        vary    0E0D0h, 7Fh, 0
        vary    0E0D0h, 7Fh, 0
targets_end:

        times   1024 - ($ - $$) db 0

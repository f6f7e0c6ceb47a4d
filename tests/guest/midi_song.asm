; A boot sector that plays through the MIDI interface's sequencer, driven by its interrupt, and halts at the end.
; A flute plays A4 for half a second; then the conductor halves the tempo, and it plays E5 for a second.
cpu 186

MPU_DATA        equ 0xE0D0
MPU_COMMAND     equ 0xE0D2
MPU_STATUS      equ 0xE0D2
MPU_BUSY        equ 0x40
MPU_EMPTY       equ 0x80
MPU_VECTOR      equ 0x0E        ; IRQ 6
MPU_IRQ_BIT     equ 0x40

TRACK_REQUEST   equ 0xF0
CONDUCTOR_REQUEST equ 0xF9
ALL_END         equ 0xFC

PIC_COMMAND     equ 0x00
PIC_MASK        equ 0x02
END_OF_INTERRUPT equ 0x20

        cli
        cld
        push    cs
        pop     ds
        push    0
        pop     es
        mov     word [es:MPU_VECTOR * 4], interrupt
        mov     [es:MPU_VECTOR * 4 + 2], cs
        mov     al, ~MPU_IRQ_BIT & 0xFF
        out     PIC_MASK, al

        mov     al, 0xFF        ; reset
        call    command
        mov     al, 0xEC        ; active tracks:
        call    command
        mov     al, 1           ; the first
        call    send
        mov     al, 0x8F        ; conductor on
        call    command
        mov     al, 0xB8        ; clear the play counters
        call    command
        mov     al, 0x0A        ; start
        call    command
        sti
.playing:
        hlt
        cmp     byte [ended], 0
        je      .playing
        cli
        hlt

; Gives the command in AL, and takes its acknowledgement.
command:
        call    await_ready
        mov     dx, MPU_COMMAND
        out     dx, al
.acknowledgement:
        in      al, dx
        test    al, MPU_EMPTY
        jnz     .acknowledgement
        mov     dx, MPU_DATA
        in      al, dx
        ret

send:
        call    await_ready
        mov     dx, MPU_DATA
        out     dx, al
        ret

await_ready:
        push    ax
        mov     dx, MPU_STATUS
.busy:
        in      al, dx
        test    al, MPU_BUSY
        jnz     .busy
        pop     ax
        ret

interrupt:
        pusha
        mov     dx, MPU_DATA
        in      al, dx
        mov     bx, track_next
        cmp     al, TRACK_REQUEST
        je      .answer
        mov     bx, conductor_next
        cmp     al, CONDUCTOR_REQUEST
        je      .answer
        cmp     al, ALL_END
        jne     .done
        mov     [ended], al
        jmp     .done
.answer:
        mov     si, [bx]
        lodsb
        mov     cl, al
        xor     ch, ch
.byte:
        lodsb
        call    send
        loop    .byte
        mov     [bx], si
.done:
        mov     al, END_OF_INTERRUPT
        out     PIC_COMMAND, al
        popa
        iret

ended:          db      0
track_next:     dw      track
conductor_next: dw      conductor

; Each answer is its length, the ticks to wait and the event. There are 120 ticks in a quarter note.
track:          db      3, 0, 0xC0, 73
                db      4, 0, 0x90, 69, 127
                db      3, 120, 69, 0
                db      3, 0, 76, 127
                db      3, 120, 76, 0
                db      2, 0, ALL_END

; The conductor's command acts at once, and its ticks pass afterwards.
conductor:      db      3, 120, 0xE0, 120
                db      3, 200, 0xE0, 60

; A boot sector that does in every frame what an action game does, and in the same manner: compiled code in the large
; memory model moves the sprites, hand-written code draws them, and a driver plays music from the FM timer's interrupt.
; It needs an EGC and an 86 board, and fits into a frame at 10 MHz.

        cpu     286
        org     0

SPRITES equ     16                      ; of 32 x 32 pixels
HEIGHT  equ     32
PITCH   equ     80
BLUE    equ     0A800h
RED     equ     0B000h
GREEN   equ     0B800h
BRIGHT  equ     0E000h

VSYNCS  equ     1000h                   ; variables, past the code
FRAMES  equ     1002h
TICKS   equ     1004h
OBJECTS equ     1010h

struc object
  .x:     resw  1
  .y:     resw  1
  .step:  resw  1
  .place: resw  1                       ; in the planes
endstruc

%macro outb 2
        mov     al, %2
        out     %1, al
%endmacro

%macro outw 2
        mov     dx, %1
        mov     ax, %2
        out     dx, ax
%endmacro

%macro vector 2
        mov     word [es:%1 * 4], %2
        mov     [es:%1 * 4 + 2], cs
%endmacro

; Calls a procedure with a far pointer to each object.
%macro for_objects 1
        mov     si, OBJECTS
%%next: push    ds
        push    si
        push    cs
        call    %1
        add     sp, 4
        add     si, object_size
        cmp     si, OBJECTS + SPRITES * object_size
        jb      %%next
%endmacro

start:  cld
        mov     ax, cs
        mov     ds, ax
        mov     ss, ax
        mov     sp, 4000h
        mov     ah, 42h                 ; 400 lines of graphics in 16 colours, under text
        mov     ch, 0C0h
        int     18h
        mov     ah, 40h
        int     18h
        mov     ah, 0Ch
        int     18h
        outb    6Ah, 01h
        outb    6Ah, 07h

        mov     di, OBJECTS
        push    ds
        pop     es
        mov     cx, SPRITES
.spawn: imul    ax, cx, 37
        stosw
        imul    ax, cx, 19
        add     ax, HEIGHT
        stosw
        mov     ax, cx
        stosw
        stosw
        loop    .spawn

        cli
        push    0
        pop     es
        vector  0Ah, vsync
        vector  14h, music
        mov     si, voice
.voice: lodsw                           ; the same for all the registers of a row
        mov     cx, 16
.slot:  call    fm_write
        inc     ax
        loop    .slot
        cmp     si, voice_end
        jb      .voice
.mixer: lodsw
        call    fm_write
        cmp     si, mixer_end
        jb      .mixer
        outb    02h, 79h
        outb    0Ah, 0EFh
        out     64h, al
        sti

frame:  mov     word [VSYNCS], 0
.wait:  cmp     word [VSYNCS], 0
        je      .wait
        inc     word [FRAMES]
        mov     ah, 04h                 ; the cursor keys
        mov     al, 07h
        int     18h

        outb    6Ah, 05h                ; the EGC copies all four planes
        outb    7Ch, 80h
        outw    4A4h, 28F0h
        outw    4ACh, 0
        outw    4AEh, 47
        for_objects erase
        outb    7Ch, 0
        outb    6Ah, 04h
        for_objects move
        for_objects draw
        call    panel
        test    byte [FRAMES], 7
        jnz     frame
        call    fade
        jmp     frame

move:   enter   2, 0
        les     bx, [bp+6]
        mov     ax, [es:bx+object.x]
        add     ax, [es:bx+object.step]
        cmp     ax, 600
        jb      .moved
        neg     word [es:bx+object.step]
        jmp     .placed
.moved: mov     [es:bx+object.x], ax
.placed:
        imul    ax, [es:bx+object.y], PITCH
        mov     dx, [es:bx+object.x]
        shr     dx, 3
        add     ax, dx
        mov     [es:bx+object.place], ax

        mov     word [bp-2], OBJECTS    ; turns round where it meets another
.other: les     bx, [bp+6]
        mov     ax, [es:bx+object.x]
        mov     di, [bp-2]
        sub     ax, [es:di+object.x]
        cmp     ax, 1
        jne     .apart
        neg     word [es:bx+object.step]
.apart: add     word [bp-2], object_size
        cmp     word [bp-2], OBJECTS + SPRITES * object_size
        jb      .other
        leave
        retf

; Takes the background from the top of the screen.
erase:  enter   0, 0
        push    si
        push    ds
        les     bx, [bp+6]
        mov     di, [es:bx+object.place]
        and     di, -2
        mov     ax, BLUE
        mov     ds, ax
        mov     es, ax
        xor     si, si
        mov     dx, HEIGHT
.line:  mov     cx, 3
        rep movsw
        add     si, PITCH - 6
        add     di, PITCH - 6
        dec     dx
        jnz     .line
        pop     ds
        pop     si
        leave
        retf

; The GRCG draws the outline, and one plane is then filled in directly. This code serves as the pattern.
draw:   enter   0, 0
        push    si
        les     bx, [bp+6]
        mov     di, [es:bx+object.place]
        mov     ah, bl
        shr     ah, 3
        call    charge
        xor     si, si
        mov     cx, HEIGHT
.mask:  movsw
        movsw
        add     di, PITCH - 4
        loop    .mask
        outb    7Ch, 0
        push    RED
        pop     es
        mov     cx, HEIGHT
.plane: sub     di, PITCH
        lodsw
        or      [es:di], ax
        lodsw
        or      [es:di+2], ax
        loop    .plane
        pop     si
        leave
        retf

; Sets the GRCG to draw in colour AH, at ES.
charge: outb    7Ch, 0C0h
        mov     cx, 4
.tile:  shr     ah, 1
        sbb     al, al
        out     7Eh, al
        loop    .tile
        push    BLUE
        pop     es
        ret

; A gauge, a picture from main memory, and a score.
panel:  mov     ah, [FRAMES]
        call    charge
        mov     di, 376 * PITCH
        mov     cx, 8 * PITCH / 2
        mov     ax, -1
        rep stosw
        outb    7Ch, 0
        mov     bx, planes
.plane: mov     es, [cs:bx]
        mov     si, [FRAMES]
        and     si, 0FFh
        mov     di, 384 * PITCH
        mov     cx, 8 * PITCH / 2
        rep movsw
        add     bx, 2
        cmp     bx, planes + 8
        jb      .plane
        push    0A000h
        pop     es
        mov     ax, [FRAMES]
        mov     bx, 10
        mov     di, 8
.digit: xor     dx, dx
        div     bx
        add     dl, '0'
        mov     [es:di], dx
        sub     di, 2
        jns     .digit
        ret

fade:   mov     cx, 15
.entry: outb    0A8h, cl
        mov     al, [FRAMES]
        shr     al, 3
        add     al, cl
        out     0AAh, al
        out     0ACh, al
        outb    0AEh, cl
        loop    .entry
        ret

vsync:  push    ax
        inc     word [cs:VSYNCS]
        out     64h, al
        outb    00h, 20h
        pop     ax
        iret

; Bends the pitch of three channels at every tick, and strikes a note at every eighth.
music:  pusha
        mov     ax, 2A27h
        call    fm_write
        inc     word [cs:TICKS]
        mov     bx, [cs:TICKS]
        mov     cx, 3
.channel:
        mov     ax, 22A3h
        add     al, cl
        call    fm_write
        mov     ah, bl
        sub     al, 4
        call    fm_write
        test    bl, 7
        jnz     .held
        mov     al, 28h
        mov     ah, cl
        dec     ah
        call    fm_write
        or      ah, 0F0h
        call    fm_write
.held:  loop    .channel
        outb    08h, 20h
        out     00h, al
        popa
        iret

; Register AL gets AH.
fm_write:
        mov     dx, 188h
        push    ax
.busy:  in      al, dx
        test    al, 80h
        jnz     .busy
        pop     ax
        out     dx, al
        out     5Fh, al
        out     5Fh, al
        mov     dl, 8Ah
        xchg    al, ah
        out     dx, al
        xchg    al, ah
        ret

planes: dw      BLUE, RED, GREEN, BRIGHT
voice:  db      30h, 1, 40h, 20, 50h, 28, 60h, 8, 70h, 2, 80h, 37h
voice_end:
        db      0B0h, 2Ch, 0B1h, 3Ah, 0B2h, 05h
        db      00h, 200, 02h, 150, 07h, 0BCh, 08h, 10, 09h, 10
        db      26h, 0E0h, 27h, 2Ah
mixer_end:

        times   1024 - ($ - $$) db 0

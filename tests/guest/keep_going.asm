; Interrupt handlers that keep a guest of random bytes on the move. They run at any address.
cpu 186

; Offset 0: acknowledges whatever a device raised.
acknowledge:
        push    ax
        mov     al, 20h
        out     08h, al
        out     00h, al
        pop     ax
        iret

; Offset 10h: also steps over the trouble, be it a fault or an endless loop.
        align   10h
        push    bp
        mov     bp, sp
        add     word [bp + 2], 5
        or      byte [bp + 7], 02h              ; IF
        pop     bp
        jmp     acknowledge

; Carries out the steps that are appended to it. Runs as a boot sector too.
;
; A step is a word, a value and an action: write the value to that port, read that port, or go to the step with that
; number.
cpu 186

READ    equ 1

        cli
        cld
        push    cs
        pop     ds
        xor     dx, dx
go_to:
        imul    si, dx, 4
        add     si, steps
next:
        lodsw
        mov     dx, ax
        lodsw
        cmp     ah, READ
        ja      go_to
        je      read
        out     dx, al
        jmp     next
read:
        in      al, dx
        jmp     next

steps:

; Formats cylinder 3, head 1 of drive 0, writes its records 2 and 3 from 2000:0000 and reads the whole track to
; 3000:0000, all by DMA and interrupt. The three commands' results are left at 4000:0000.

        bits    16
        cpu     8086

FDC_STATUS      equ     90h
FDC_DATA        equ     92h
FDC_CONTROL     equ     94h
FDC_VECTOR      equ     13h
TO_MEMORY       equ     46h                     ; DMA modes of channel 2
FROM_MEMORY     equ     4Ah

%macro outb 2
        mov     al, %2
        out     %1, al
%endmacro

; mode, bank, address, bytes
%macro dma 4
        out     19h, al
        outb    17h, %1
        outb    23h, %2
        mov     ax, %3
        out     09h, al
        outb    09h, ah
        mov     ax, %4 - 1
        out     0Bh, al
        outb    0Bh, ah
        outb    15h, 2
%endmacro

%macro command 1+
        jmp     %%send
%%bytes db      %1
%%send: mov     si, %%bytes
        mov     cx, %%send - %%bytes
        call    send_and_wait
%endmacro

        xor     di, di
        mov     es, di
        mov     word [es:FDC_VECTOR * 4], on_interrupt
        mov     [es:FDC_VECTOR * 4 + 2], cs
        mov     ax, 4000h
        mov     es, ax
        outb    02h, 7Fh                        ; only IRQ 11, through the slave
        outb    0Ah, 0F7h
        outb    FDC_CONTROL, 10h

        command 0Fh, 0, 3
        outb    FDC_DATA, 08h
        in      al, FDC_DATA
        in      al, FDC_DATA

        dma     FROM_MEMORY, 1, ids, 8 * 4
        command 4Dh, 4, 3, 8, 74h, 0E5h
        call    take_result

        dma     FROM_MEMORY, 2, 0, 2 * 1024
        command 45h, 4, 3, 1, 2, 3, 8, 35h, 0FFh
        call    take_result

        dma     TO_MEMORY, 3, 0, 8 * 1024
        command 46h, 4, 3, 1, 1, 3, 8, 35h, 0FFh
        call    take_result
        hlt

send_and_wait:
        lodsb
        out     FDC_DATA, al
        loop    send_and_wait
        sti
.wait:  jcxz    .wait
        cli
        ret

take_result:
        in      al, FDC_DATA
        stosb
        in      al, FDC_STATUS
        cmp     al, 0D0h
        je      take_result
        ret

on_interrupt:
        inc     cx
        outb    08h, 20h
        out     00h, al
        iret

ids:
%assign record 1
%rep 8
        db      3, 1, record, 3
  %assign record record + 1
%endrep

; The entry block at FD80:0000: reset code, the vector table, the trap stubs and the interrupt handlers.
; It is laid over a user's ROM image too. Guest software knows its offsets, so all of them are fixed.

%include "machine.inc"

BOOT_TRAP       equ 27E8h

INT_COPY_KEY    equ 05h
INT_STOP_KEY    equ 06h
INT_TIME_UP     equ 07h
INT_TIMER       equ 1Ch
INT_BASIC       equ 1Eh
INT_EXTENDED    equ 1Fh

%macro ds_to_work_area 0
        xor     ax, ax
        mov     ds, ax
%endmacro

; Gives the interrupt controller time to recover from each access.
%macro pic_out 2
        outb    %1, %2
        out     IO_WAIT, al
%endmacro

%macro pic_read_in_service 1
        pic_out %1, PIC_READ_IN_SERVICE
        in      al, %1
        out     IO_WAIT, al
%endmacro

; ---- Reset

start:  jmp     short reset
        jmp     short cold_start

        fixed   COLD_START
cold_start:
        cli
        ds_to_work_area
        mov     al, 30h                 ; the stack lies in the unused end of the vector table
        mov     ss, ax
        mov     sp, 00FEh
        sti
        jmp     short reinitialise

        fixed   0017h
reset:  cli
        ds_to_work_area
        in      al, SYSTEM_PORT_C
        test    al, SHUT0
        jz      .shutdown_return
        test    al, SHUT1
        jz      cold_start
        jmp     short power_on
.shutdown_return:                       ; how an 80286 leaves protected mode
        mov     ss, [SHUTDOWN_SS]
        mov     sp, [SHUTDOWN_SP]
        retf

        fixed   0032h
powered_on:
        jc      cold_start
        jmp     0:TRAMPOLINE            ; into the initial test program

; ---- Interrupt vectors 00h-1Fh

        fixed   0040h
        dw      ignore, ignore, nmi, ignore, ignore, ignore, ignore, ignore
        dw      timer_irq, keyboard_irq, other_irq, other_irq, serial_irq, other_irq, other_irq, other_irq
        dw      other_irq, other_irq, floppy_640k_irq, floppy_1m_irq, other_irq, other_irq, other_irq, other_irq
        dw      int18, int19, int1a, int1b, int1c, ignore, start, int1f

; ---- Trap stubs

; A stub of four bytes: its label and its trap at the given offset, after two NOPs that do nothing.
%macro stub 3
        exactly %1 - 2
        nop
        nop
%2:     trap
        %3
%endmacro

        exactly 0080h
power_on:
        trap
        jmp     near powered_on
        exactly 0084h
reinitialise:
        trap
        jmp     near reinitialised
        exactly 0088h
store_key:
        trap
        ret
        stub    008Ch, serial_irq, iret
        stub    0090h, floppy_640k_irq, iret
        stub    0094h, floppy_1m_service, iret
        exactly 0096h
int18:  sti
        clc
        trap
        iret
        stub    009Ch, int19, iret
        stub    00A0h, cassette, ret
        stub    00A4h, printer, ret
        stub    00A8h, int1b, iret
        stub    00ACh, int1c, iret
        stub    00B0h, int1f, iret
        stub    00B4h, disk_wait, iret
        exactly 00B6h
        sti
        jmp     short reinitialise

; ---- Start-up after the host has initialised the work area

PROBE_CPU       equ 02h                 ; in SYSTEM_TYPE

        exactly 00B9h
reinitialised:
        push    0
        pop     ds
        test    byte [SYSTEM_TYPE], PROBE_CPU
        jz      .probed
        outb    SYSTEM_PORT_BIT, CLEAR_SHUT0
        smsw    ax
        push    ax
        push    cs
        call    reset_cpu
        pop     ax
        lmsw    ax
        mov     [CPU_REVISION], dx      ; a processor identifies itself in DX after a reset
.probed:
        outb    SYSTEM_PORT_BIT, SET_SHUT0
        outb    SYSTEM_PORT_BIT, SET_SHUT1
        outb    SYSTEM_PORT_BIT, SET_PARITY_CHECK

; Three passes over the 16 expansion slots at D0000h-DFFFFh, each calling the next entry of a slot's ROM with BX at
; the slot's flag byte. The ROMs may change any register, so the position is kept in the far pointer alone.
FIRST_SLOT      equ 0D000h
SLOTS_END       equ 0E000h
SIGNATURE       equ 0009h
FIRST_ENTRY     equ 000Ch
LAST_ENTRY      equ 0012h
ENTRY_SIZE      equ 3
SLOT_ACTIVE     equ 40h

        exactly 00E3h
        mov     word [EXPANSION_ENTRY], FIRST_ENTRY
.pass:  mov     word [EXPANSION_SEGMENT], FIRST_SLOT
.slot:  mov     bh, EXPANSION_FLAGS >> 8
        mov     bl, [EXPANSION_SEGMENT + 1]     ; slot Dn00h has its flags at 04Dnh
        cmp     word [EXPANSION_ENTRY], FIRST_ENTRY
        je      .detect
        test    byte [bx], SLOT_ACTIVE
        jnz     .call
        jmp     short .next
.detect:
        mov     es, [EXPANSION_SEGMENT]
        cmp     word [es:SIGNATURE], 0AA55h
        jne     .next
        cmp     byte [bx], 0
        jne     .next
.call:  call    far [EXPANSION_ENTRY]
.next:  ds_to_work_area
        inc     byte [EXPANSION_SEGMENT + 1]
        cmp     word [EXPANSION_SEGMENT], SLOTS_END
        jb      .slot
        add     word [EXPANSION_ENTRY], ENTRY_SIZE
        cmp     word [EXPANSION_ENTRY], LAST_ENTRY
        jbe     .pass

        call    BIOS_SEGMENT:BOOT_TRAP  ; returns only when nothing boots
        in      al, DIP_SWITCH_2
        test    al, DIP2_BASIC_ONLY
        jnz     .basic
        int     INT_EXTENDED
.basic: int     INT_BASIC

; Returns, as from a far call, through the reset vector.
reset_cpu:
        mov     [SHUTDOWN_SS], ss
        mov     [SHUTDOWN_SP], sp
        out     CPU_RESET, al
        hlt

; Sets ZF when the slave has nothing in service.
test_slave_in_service:
        pic_read_in_service PIC_SLAVE
        test    al, al
        ret

; ---- Hardware interrupts

        fixed   0161h
other_irq:
        push    ax
        call    end_of_interrupt
        pop     ax
        exactly 0166h
ignore: iret

; These three change AL only.
        exactly 0167h
end_of_interrupt:
        pic_read_in_service PIC_MASTER
        test    al, IRQ_SLAVE
        jz      end_of_master_interrupt
end_of_slave_interrupt:
        pic_out PIC_SLAVE, PIC_EOI
        call    test_slave_in_service
        jz      end_of_master_interrupt
        ret
end_of_master_interrupt:
        pic_out PIC_MASTER, PIC_EOI
        ret

        fixed   018Ah
base_parity_text:
        db      "PARITY ERROR - BASE MEMORY", 0
        exactly 01A5h
extended_parity_text:
        db      "PARITY ERROR - EXTENDED MEMORY", 0

BASE_PARITY     equ 04h                 ; in BOARD_STATUS
EXTENDED_PARITY equ 02h
BLINKING_RED    equ 43h

        exactly 01C4h
nmi:    push    ax
        in      al, BOARD_STATUS
        test    al, BASE_PARITY | EXTENDED_PARITY
        jnz     .parity_error
        pop     ax
        iret
.parity_error:
        mov     si, base_parity_text
        test    al, BASE_PARITY
        jnz     .show
        mov     si, extended_parity_text
.show:  push    TEXT_SEGMENT
        pop     es
        xor     di, di
        in      al, DIP_SWITCH_2
        and     ax, DIP2_40_COLUMNS
        shr     ax, 1
        mov     bx, ax                  ; 40 columns show every second cell
        cld
.next:  cs lodsb
        test    al, al
        jz      .halt
        mov     byte [es:di + TEXT_ATTRIBUTES], BLINKING_RED
        stosw
        add     di, bx
        jmp     .next
.halt:  cli
        hlt
        jmp     .halt

CONTINUE_TIMER  equ 03h

        fixed   01FCh
timer_irq:
        push    ax
        push    ds
        ds_to_work_area
        dec     word [TIMER_TICKS]
        pop     ds
        jz      .time_up
        call    end_of_master_interrupt
        mov     ah, CONTINUE_TIMER
        int     INT_TIMER
        pop     ax
        iret
.time_up:
        in      al, PIC_MASTER_MASK
        or      al, IRQ_TIMER
        out     PIC_MASTER_MASK, al
        call    end_of_master_interrupt
        int     INT_TIME_UP
        pop     ax
        iret

MAX_RETRIES     equ 3
KEY_STOP        equ 60h
KEY_COPY        equ 61h

        fixed   022Bh
keyboard_irq:
        push    ax
        push    ds
        ds_to_work_area
        in      al, KEYBOARD_CONTROL
        test    al, KEYBOARD_ERRORS
        jz      .receive
        cmp     byte [KEYBOARD_RETRIES], MAX_RETRIES
        jae     .receive
        inc     byte [KEYBOARD_RETRIES]
        outb    KEYBOARD_CONTROL, KEYBOARD_RETRY
        in      al, KEYBOARD_DATA
        jmp     short .end              ; AH = 0: no key
.receive:
        outb    KEYBOARD_CONTROL, KEYBOARD_RECEIVE
        mov     byte [KEYBOARD_RETRIES], 0
        in      al, KEYBOARD_DATA
        mov     ah, al
        call    store_key
.end:   call    end_of_master_interrupt
        pop     ds
        cmp     ah, KEY_STOP
        je      .stop
        cmp     ah, KEY_COPY
        pop     ax
        jne     .return
        int     INT_COPY_KEY
.return:
        iret
.stop:  pop     ax
        int     INT_STOP_KEY
        iret

FDC_STATUS      equ 90h
FDC_DATA        equ 92h
FDC_BUSY        equ 10h
FDC_TO_CPU      equ 40h
FDC_READY       equ 80h
FDC_ABSENT      equ 0FFh                ; what the ports read while the other interface is selected
SENSE_INTERRUPT equ 08h
NO_INTERRUPT    equ 80h
UNIT_BITS       equ 03h

; Polls at most %3 times (0 = 65,536) until the status bits %1 read %2, and sets ZF when they did.
%macro await_fdc 3
        mov     dx, (%1) << 8 | (%2)
        mov     cx, %3
        call    poll_fdc
%endmacro

; Collects the results of every unit that has some, and marks those units.
        fixed   0275h
floppy_1m_irq:
        pusha
        push    ds
        ds_to_work_area
        call    end_of_slave_interrupt
.unit:  in      al, FDC_STATUS
        cmp     al, FDC_ABSENT
        je      .done
        test    al, FDC_BUSY
        jnz     .result
        await_fdc FDC_READY | FDC_TO_CPU, FDC_READY, 0
        jnz     .done
        outb    FDC_DATA, SENSE_INTERRUPT
.result:
        await_fdc FDC_READY | FDC_TO_CPU | FDC_BUSY, FDC_READY | FDC_TO_CPU | FDC_BUSY, 0
        jnz     .done
        in      al, FDC_DATA
        cmp     al, NO_INTERRUPT
        je      .done
        mov     cx, ax
        and     cx, UNIT_BITS
        mov     ah, 1
        shl     ah, cl
        imul    bx, cx, 8
.store: mov     [FLOPPY_1M_RESULTS + bx], al
        inc     bx
        await_fdc FDC_READY | FDC_TO_CPU, FDC_READY | FDC_TO_CPU, 32
        jnz     .stored
        in      al, FDC_DATA
        jmp     .store
.stored:
        or      [FLOPPY_1M_INTERRUPTS], ah
        jmp     .unit
.done:  pop     ds
        popa
        iret

poll_fdc:
        in      al, FDC_STATUS
        and     al, dh
        cmp     al, dl
        loopne  poll_fdc
        ret

; ---- Service front ends

PRINTER_CALL    equ 10h

        fixed   02FDh
int1a:  test    ah, PRINTER_CALL
        jnz     .printer
        call    cassette - 2
        iret
.printer:
        call    printer - 2
        iret

; INT 1Fh with the switch to protected mode, for software that installs it itself: no vector points here.
; ES:BX is the caller's GDT, and DH and DL are the first vectors of the two interrupt controllers.
ENTER_PROTECTED equ 91h
GDT_GDTR        equ 08h
GDT_IDTR        equ 10h
GDT_DS          equ 18h
GDT_ES          equ 20h
GDT_SS          equ 28h
GDT_CS          equ 30h
GDT_BIOS        equ 38h
CODE_ACCESS     equ 9Bh
PROTECT_ENABLE  equ 01h
FRAME_FLAGS     equ 6                   ; from BP, once it is pushed
DMA_CONTROL     equ 0439h
DMA_ABOVE_1MB   equ 30h

; Initialisation words 1-4: edge-triggered and cascaded, first vector, cascade wiring, buffered mode.
%macro init_pic 4
        outb    %1, 11h
        outb    %1 + 2, %2
        outb    %1 + 2, %3
        outb    %1 + 2, %4
%endmacro

        fixed   031Ch
        cmp     ah, ENTER_PROTECTED
        je      .enter
        jmp     int1f
.enter: push    ax
        in      al, BOARD_STATUS
        test    al, STATUS_V30
        pop     ax
        jz      .switch
        push    bp
        mov     bp, sp
        or      byte [bp + FRAME_FLAGS], 1
        pop     bp
        iret
.switch:
        cli
        lgdt    [es:bx + GDT_GDTR]
        lidt    [es:bx + GDT_IDTR]
        init_pic PIC_MASTER, dh, IRQ_SLAVE, 1Dh
        init_pic PIC_SLAVE, dl, 7, 09h
        mov     word [es:bx + GDT_BIOS], 0FFFFh
        mov     word [es:bx + GDT_BIOS + 2], (BIOS_SEGMENT << 4) & 0FFFFh
        mov     word [es:bx + GDT_BIOS + 4], CODE_ACCESS << 8 | BIOS_SEGMENT >> 12
        mov     word [es:bx + GDT_BIOS + 6], 0
        out     A20_ENABLE, al
        mov     dx, DMA_CONTROL
        outb    dx, DMA_ABOVE_1MB
        outb    SYSTEM_PORT_BIT, CLEAR_SHUT1
        smsw    ax
        or      al, PROTECT_ENABLE
        lmsw    ax
        jmp     GDT_BIOS:.protected
.protected:
        mov     ax, GDT_DS
        mov     ds, ax
        mov     al, GDT_ES
        mov     es, ax
        mov     al, GDT_SS
        mov     ss, ax
        pop     ax
        add     sp, 4                   ; the caller's real-mode CS and its FLAGS
        push    GDT_CS
        push    ax
        retf

        fixed   948

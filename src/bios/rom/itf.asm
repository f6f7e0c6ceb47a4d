; The initial test program, at F800:0000 of the second ROM bank: it counts the memory, shows what the machine is,
; offers the two set-up screens, and goes on to the cold start.
;
; The BIOS services are in the other bank, so it drives the hardware itself. Throughout, DS is this segment,
; ES is text VRAM, and SS is 0, which reaches the variables and the work area.

%include "machine.inc"
%include "itf_layout.inc"

SYSTEM_PORT     equ 07EFh               ; takes a command text, gives a reply text
ROM_BANK        equ 043Dh
MAIN_BANK       equ 12h
VSYNC_REQUEST   equ 64h                 ; asks for one interrupt at the next vertical blanking

KEYBOARD_VECTOR equ 09h * 4
VSYNC_VECTOR    equ 0Ah * 4

KEY_ESC         equ 00h
KEY_RETURN      equ 1Ch
KEY_S           equ 1Eh
KEY_B           equ 2Dh
KEY_SPACE       equ 34h
KEY_UP          equ 3Ah
KEY_LEFT        equ 3Bh
KEY_RIGHT       equ 3Ch
KEY_DOWN        equ 3Dh
KEY_HELP        equ 3Fh
KEY_SHIFT       equ 70h                 ; the first of the shift and lock keys
NO_KEY          equ 0FFh

STACK_TOP       equ 0800h

        absolute 0600h
old_vectors:    resw 4
old_masks:      resb 2
model:          resb 1
blanked:        resb 1                  ; set by the vertical blanking interrupt
pressed_key:    resb 1                  ; not yet acted on
held_key:       resb 1
selected_row:   resb 1
switches:       resb 5                  ; as the set-up screen edits them, in the order of `switch_ports`
        section .text

; One entry for each model.
%assign n 0
%rep 3
        exactly n * 4
        mov     dl, n
        jmp     short main
  %assign n n + 1
%endrep

main:   cli
        cld
        xor     ax, ax
        mov     ss, ax
        mov     sp, STACK_TOP
        push    cs
        pop     ds
        push    TEXT_SEGMENT
        pop     es
        mov     [ss:model], dl
        call    hook_interrupts
        call    open_screen
        call    show_machine
        call    count_memory
        call    await_choice

        cmp     al, KEY_B
        je      .boot_device
        cmp     al, KEY_S
        je      .set_up
        cmp     al, KEY_HELP
        jne     .start
.set_up:
        call    edit_switches
        jmp     short .start
.boot_device:
        call    choose_boot_device

.start: call    await_release
        call    close_screen
        call    unhook_interrupts
        outb    SYSTEM_PORT_BIT, SET_SHUT0
        outb    SYSTEM_PORT_BIT, CLEAR_SHUT1
        mov     word [ss:TRAMPOLINE], 0EAEEh    ; OUT DX,AL and JMP FAR
        mov     word [ss:TRAMPOLINE + 2], COLD_START
        mov     word [ss:TRAMPOLINE + 4], BIOS_SEGMENT
        mov     dx, ROM_BANK
        mov     al, MAIN_BANK
        jmp     0:TRAMPOLINE

; ---- Interrupts, keys and time

hook_interrupts:
        mov     byte [ss:pressed_key], NO_KEY
        mov     byte [ss:held_key], NO_KEY
%assign n 0
%rep 4
        push    word [ss:KEYBOARD_VECTOR + n]
        pop     word [ss:old_vectors + n]
  %assign n n + 2
%endrep
        mov     word [ss:KEYBOARD_VECTOR], keyboard_irq
        mov     [ss:KEYBOARD_VECTOR + 2], cs
        mov     word [ss:VSYNC_VECTOR], vsync_irq
        mov     [ss:VSYNC_VECTOR + 2], cs
        in      al, PIC_SLAVE_MASK
        mov     ah, al
        in      al, PIC_MASTER_MASK
        mov     [ss:old_masks], ax
        outb    PIC_SLAVE_MASK, 0FFh
        outb    PIC_MASTER_MASK, 0FFh & ~(IRQ_KEYBOARD | IRQ_VSYNC)
        mov     cx, PIC_LEVELS          ; a handler that restarted the machine has left its level in service
.end_level:
        outb    PIC_SLAVE, PIC_EOI
        out     PIC_MASTER, al
        loop    .end_level
        sti
        ret

unhook_interrupts:
        cli
%assign n 0
%rep 4
        push    word [ss:old_vectors + n]
        pop     word [ss:KEYBOARD_VECTOR + n]
  %assign n n + 2
%endrep
        outb    PIC_MASTER_MASK, [ss:old_masks]
        outb    PIC_SLAVE_MASK, [ss:old_masks + 1]
        ret

keyboard_irq:
        push    ax
        outb    KEYBOARD_CONTROL, KEYBOARD_RECEIVE
        in      al, KEYBOARD_DATA
        cmp     al, KEY_SHIFT
        jb      .press
        xor     al, KEY_RELEASED
        cmp     al, [ss:held_key]
        jne     end_irq
        mov     byte [ss:held_key], NO_KEY
        jmp     short end_irq
.press: mov     [ss:pressed_key], al
        mov     [ss:held_key], al
        jmp     short end_irq

vsync_irq:
        push    ax
        mov     byte [ss:blanked], 1
end_irq:
        outb    PIC_MASTER, PIC_EOI
        pop     ax
        iret

; Sleeps until the next vertical blanking.
await_frame:
        cli
        mov     byte [ss:blanked], 0
        out     VSYNC_REQUEST, al
.sleep: sti
        hlt
        cli
        cmp     byte [ss:blanked], 0
        je      .sleep
        sti
        ret

; Takes the pressed key into AL. Sets ZF when there is none.
take_key:
        mov     al, NO_KEY
        xchg    al, [ss:pressed_key]
        cmp     al, NO_KEY
        ret

await_key:
        call    await_frame
        call    take_key
        jz      await_key
        ret

; A key that is still down would reach the booted program, so it gets half a second to come up.
await_release:
        mov     cx, 28
.held:  cmp     byte [ss:held_key], NO_KEY
        je      .done
        call    await_frame
        loop    .held
.done:  ret

; Gives the user a good second, shown by a line that runs out, and returns a key or NO_KEY in AL.
await_choice:
        mov     bx, COLUMNS
.frame: call    take_key
        jnz     .done
        call    await_frame
        dec     bx
        fill    bl, RULE_BELOW, 1, 1, TRACK
        test    bx, bx
        jnz     .frame
        call    take_key
.done:  ret

; Sends the command at SI to the emulator's own port, and leaves DX there for the reply.
send_command:
        mov     dx, SYSTEM_PORT
.next:  lodsb
        test    al, al
        jz      .done
        out     dx, al
        jmp     .next
.done:  ret

; Prints at DI, in attribute AH, the reply to the command at SI.
print_reply:
        call    send_command
.next:  in      al, dx
        test    al, al
        jz      .done
        call    print_char
        jmp     .next
.done:  ret

; ---- The machine

NAME_COLUMN     equ 12
VALUE_COLUMN    equ 32
HIGH_RESOLUTION equ 40h                 ; in DISPLAY_FLAGS

show_machine:
        mov     si, test_page
        call    show_page
        fill    BAR_COLUMN, MAIN_ROW * ROW_LINES + 2, BAR_COLUMNS, 4, TRACK
        fill    BAR_COLUMN, EXTENDED_ROW * ROW_LINES + 2, BAR_COLUMNS, 4, TRACK
        mov     ah, WHITE
        mov     si, model_names
        mov     cl, [ss:model]
        mov     di, CELL(VALUE_COLUMN, 9)
        call    print_nth

        mov     si, display_names
        mov     cl, [ss:DISPLAY_FLAGS]
        and     cl, HIGH_RESOLUTION
        shr     cl, 6
        mov     di, CELL(VALUE_COLUMN, 13)
        call    print_nth

        mov     si, presence_command
        call    send_command
        mov     si, presence_command    ; which is also its reply
.match: in      al, dx
        cmp     al, [si]
        jne     .done
        inc     si
        test    al, al
        jnz     .match

        mov     di, CELL(VALUE_COLUMN, 11)
        mov     si, cpu_command
        call    print_reply
        mov     si, clock_separator
        call    print
        mov     si, clock_command
        call    print_reply
        mov     ah, CYAN
        mov     di, CELL(58, SUBTITLE_ROW)
        mov     si, revision_text
        call    print
        mov     si, version_command
        call    print_reply
.done:  ret

presence_command: db "OVX", 0
version_command: db "ver", 0
cpu_command:    db "cpu", 0
clock_command:  db "clock", 0
clock_separator: db " at ", 0
revision_text:  db "Revision ", 0
model_names:    db "PC-9801 VX", 0, "EPSON compatible", 0, "PC-9801 VM", 0
display_names:  db "640 x 200, 15 kHz", 0, "640 x 400, 24 kHz", 0

test_page:
        caption TITLE_COLUMN, SUBTITLE_ROW, CYAN, "Initial test"
        caption NAME_COLUMN, 9, CYAN, "Model"
        caption NAME_COLUMN, 11, CYAN, "Processor"
        caption NAME_COLUMN, 13, CYAN, "Display"
        caption NAME_COLUMN, MAIN_ROW, CYAN, "Main memory"
        caption NAME_COLUMN, EXTENDED_ROW, CYAN, "Extended memory"
        key_hint 12, "S", "DIP switches"
        key_hint 32, "B", "Boot device"
        key_hint 51, "RETURN", "Start now"
        dw      END_OF_PAGE

%include "itf_memory.inc"
%include "itf_setup.inc"
%include "itf_screen.inc"

        fixed   9264

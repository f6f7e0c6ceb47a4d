; Small programs in the manner of a 16-bit C compiler's output, for the interpreter's benchmarks and tests.
; Runs workload number BX, CX times, and halts with its result in AX. All segment registers equal CS.
        cpu     286
        org     0

sieve_size      equ     8190
crc_size        equ     1024
sort_size       equ     200
text_size       equ     40

flags           equ     0x4000
copy            equ     0x8000

        shl     bx, 1
.again: push    bx
        push    cx
        call    [workloads + bx]
        pop     cx
        pop     bx
        loop    .again
        hlt

workloads:
        dw      sieve, crc, sort, fibonacci_20, multiply_divide, strings, far_sum, sprite, polling

; Counts the odd primes up to 2 * sieve_size + 3.
sieve:  push    bp
        mov     bp, sp
        sub     sp, 4
        xor     si, si
.set:   mov     byte [flags + si], 1
        inc     si
        cmp     si, sieve_size
        jle     .set
        mov     word [bp-2], 0
        xor     si, si
.next:  cmp     byte [flags + si], 0
        je      .skip
        mov     ax, si
        add     ax, ax
        add     ax, 3
        mov     [bp-4], ax
        mov     di, si
        add     di, ax
        jmp     .test
.clear: mov     byte [flags + di], 0
        add     di, [bp-4]
.test:  cmp     di, sieve_size
        jle     .clear
        inc     word [bp-2]
.skip:  inc     si
        cmp     si, sieve_size
        jle     .next
        mov     ax, [bp-2]
        mov     sp, bp
        pop     bp
        ret

; CRC-16/XMODEM of the bytes 0, 1, 2, ...
crc:    enter   4, 0
        xor     si, si
        mov     word [bp-2], 0
.byte:  mov     al, [bp-2]
        mov     ah, 0
        shl     ax, 8
        xor     si, ax
        mov     word [bp-4], 8
.bit:   test    si, 0x8000
        jz      .zero
        mov     ax, si
        shl     ax, 1
        xor     ax, 0x1021
        mov     si, ax
        jmp     .done
.zero:  shl     si, 1
.done:  dec     word [bp-4]
        jnz     .bit
        inc     word [bp-2]
        cmp     word [bp-2], crc_size
        jb      .byte
        mov     ax, si
        leave
        ret

; Insertion sort of the values 73 * n mod sort_size. Gives the last but one.
%define i       bp-2
%define j       bp-4
%define key     bp-6
%define array   bp-6-2*sort_size
sort:   enter   6 + 2 * sort_size, 0
        xor     si, si
        xor     ax, ax
.fill:  mov     [array + si], ax
        add     ax, 73
        cmp     ax, sort_size
        jl      .kept
        sub     ax, sort_size
.kept:  add     si, 2
        cmp     si, 2 * sort_size
        jl      .fill
        mov     word [i], 1
.outer: mov     si, [i]
        shl     si, 1
        mov     ax, [array + si]
        mov     [key], ax
        mov     ax, [i]
        dec     ax
        mov     [j], ax
.inner: cmp     word [j], 0
        jl      .place
        mov     bx, [j]
        shl     bx, 1
        lea     ax, [array]
        add     bx, ax
        mov     ax, [bx]
        cmp     ax, [key]
        jle     .place
        mov     [bx+2], ax
        dec     word [j]
        jmp     .inner
.place: mov     si, [j]
        shl     si, 1
        mov     ax, [key]
        mov     [array + si + 2], ax
        inc     word [i]
        cmp     word [i], sort_size
        jl      .outer
        mov     ax, [array + 2 * (sort_size - 2)]
        leave
        ret

fibonacci_20:
        push    20
        call    fibonacci
        pop     cx
        ret

fibonacci:
        push    bp
        mov     bp, sp
        push    si
        mov     ax, [bp+4]
        cmp     ax, 2
        jl      .done
        dec     ax
        push    ax
        call    fibonacci
        add     sp, 2
        mov     si, ax
        mov     ax, [bp+4]
        sub     ax, 2
        push    ax
        call    fibonacci
        add     sp, 2
        add     ax, si
.done:  pop     si
        pop     bp
        ret

; For n = 1 to 5000: x = x * 75 % 32749, sum += x * -1 / n.
multiply_divide:
        enter   4, 0
        mov     word [bp-2], 1
        mov     word [bp-4], 0
        mov     si, 1
.next:  mov     ax, 75
        mul     word [bp-2]
        mov     bx, 32749
        div     bx
        mov     [bp-2], dx
        mov     ax, -1
        imul    dx
        idiv    si
        add     [bp-4], ax
        inc     si
        cmp     si, 5000
        jle     .next
        mov     ax, [bp-4]
        leave
        ret

; 200 times: memset, strcpy, memcpy and strlen of a line of text. Gives the sum of the lengths.
strings:
        enter   4, 0
        mov     word [bp-2], 200
        mov     word [bp-4], 0
        cld
.next:  mov     di, flags
        mov     cx, text_size
        mov     al, 'x'
        rep     stosb
        mov     byte [di], 0
        mov     si, flags
        mov     di, copy
.char:  lodsb
        stosb
        or      al, al
        jnz     .char
        mov     si, copy
        mov     cx, 128
        mov     di, flags
        rep     movsw
        mov     di, flags
        dec     cx
        repne   scasb
        not     cx
        dec     cx
        add     [bp-4], cx
        dec     word [bp-2]
        jnz     .next
        mov     ax, [bp-4]
        leave
        ret

; The large memory model: adds 1 to 5000 through a far call and a far pointer.
far_sum:
        mov     word [copy], 0
        mov     si, 5000
.next:  push    si
        push    ds
        push    copy
        push    cs
        call    accumulate
        add     sp, 6
        dec     si
        jnz     .next
        mov     ax, [copy]
        ret

accumulate:
        push    bp
        mov     bp, sp
        les     bx, [bp+6]
        mov     ax, [es:bx]
        add     ax, [bp+10]
        mov     [es:bx], ax
        pop     bp
        retf

; Hand-written graphics: inverts a stripe of 32 x 400 pixels in one plane, then clears a block with a string store.
sprite: mov     ax, 0xA800
        mov     es, ax
        xor     di, di
        mov     ax, 0xFFFF
        mov     cx, 400
.line:  xor     [es:di], ax
        xor     [es:di+2], ax
        add     di, 80
        loop    .line
        xor     di, di
        mov     dx, 400
.block: add     di, 64
        mov     cx, 8
        rep     stosw
        dec     dx
        jnz     .block
        mov     ax, [es:0]
        push    ds
        pop     es
        ret

; A driver's waiting: 2000 times, looks at the FM chip and at the graphics controller, and pauses.
polling:
        mov     cx, 2000
        mov     dx, 0x188
.look:  in      al, dx
        test    al, 0x80
        jnz     .busy
.busy:  in      al, 0xA0
        test    al, 0x04
        out     0x5F, al
        loop    .look
        ret

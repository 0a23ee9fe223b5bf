; DEMO.COM, a small DOS program made of what the DOS data tools write:
; the logo, a sine table and its steps, and a palette are built in; the
; tune file TUNE.XAT is read when the program runs. It writes what it has
; to SEEN.TXT, each part as hexadecimal bytes, 16 to a line.
        org 100h

        cld
        mov ah, 3Ch             ; create SEEN.TXT
        xor cx, cx
        mov dx, seen_name
        int 21h
        jc failed
        mov [seen], ax

        mov si, parts           ; the parts built in
show_part:
        lodsw                   ; title, bytes, byte count
        mov dx, ax
        lodsw
        mov bx, ax
        lodsw
        mov cx, ax
        jcxz read_tune
        push si
        mov si, bx
        call show
        pop si
        jmp show_part

read_tune:
        mov ax, 3D00h           ; open TUNE.XAT for reading
        mov dx, tune_name
        int 21h
        jc failed
        mov bx, ax
        mov ah, 3Fh             ; its fixed header
        mov cx, 64
        mov dx, header
        int 21h
        jc failed
        mov ax, [header + 62]   ; the pattern area: 16 x its offset
        mov cx, 16
        mul cx
        mov cx, dx
        mov dx, ax
        mov ax, 4200h
        int 21h
        jc failed
        mov ax, [header + 36]   ; row 0 of pattern 0: 5 bytes per channel
        mov cx, 5
        mul cx
        mov cx, ax
        mov ah, 3Fh
        mov dx, row
        int 21h
        jc failed
        mov [row_size], ax
        mov ah, 3Eh
        int 21h

        mov dx, header_title
        mov si, header
        mov cx, 64
        call show
        mov dx, row_title
        mov si, row
        mov cx, [row_size]
        call show
        mov bx, [seen]
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

failed:
        mov ah, 9
        mov dx, failure
        int 21h
        mov ax, 4C01h
        int 21h

; Writes the title at DX (ended by "$"), then the CX bytes at SI.
show:
        mov di, dx
        mov bx, dx
find_end:
        cmp byte [di], '$'
        je write_title
        inc di
        jmp find_end
write_title:
        push cx
        mov cx, di
        sub cx, bx
        call write
        pop cx
next_line:
        mov di, line
        mov bx, 16
next_byte:
        jcxz end_line
        lodsb
        mov ah, al
        shr al, 4
        call hex_digit
        mov al, ah
        and al, 0Fh
        call hex_digit
        mov al, ' '
        stosb
        dec cx
        dec bx
        jnz next_byte
end_line:
        dec di                  ; no blank after the last byte
        mov ax, 0A0Dh
        stosw
        push cx
        mov cx, di
        mov bx, line
        sub cx, bx
        mov dx, line
        call write
        pop cx
        jcxz shown
        jmp next_line
shown:
        ret

hex_digit:
        add al, '0'
        cmp al, '9'
        jbe stored
        add al, 'A' - '9' - 1
stored:
        stosb
        ret

; Writes the CX bytes at DX to SEEN.TXT.
write:
        mov bx, [seen]
        mov ah, 40h
        int 21h
        ret

seen_name    db "SEEN.TXT", 0
tune_name    db "TUNE.XAT", 0
failure      db "DEMO: SEEN.TXT or TUNE.XAT failed.", 13, 10, "$"
logo_title   db "logo.inc:", 13, 10, "$"
sine_title   db "sine.inc:", 13, 10, "$"
step_title   db "step.inc:", 13, 10, "$"
pal_title    db "title.pal:", 13, 10, "$"
header_title db "TUNE.XAT header:", 13, 10, "$"
row_title    db "TUNE.XAT row 0:", 13, 10, "$"

parts   dw logo_title, logo, sine - logo
        dw sine_title, sine, step - sine
        dw step_title, step, palette - step
        dw pal_title, palette, palette_end - palette
        dw 0, 0, 0

logo:
%include "logo.inc"
sine:
%include "sine.inc"
step:
%include "step.inc"
palette:
%include "title.pal"
palette_end:

seen     dw 0
row_size dw 0
header   times 64 db 0
row      times 45 db 0          ; at most 9 channels
line     times 16 * 3 + 1 db 0

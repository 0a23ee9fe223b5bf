; The data of a small DOS program, each part from an include file that one
; of the suite's tools made: the logo as bytes, a sine table, a tune.
logo:
%include "logo.inc"
sine:
%include "sine.inc"
tune:
incbin "tune.xat"

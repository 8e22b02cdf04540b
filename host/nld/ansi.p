; The capsule library "ansi": what the driver links every capsule with
; (-L<tree>/lin_i386/lib -lansi), installed as lib/libansi.nuv.
;
; The API is ISO C as this machine's own C library and headers provide it:
; the native producer compiles against the system's headers, and the program
; is linked with the system's C library, so no C function needs a definition
; here. What the library does hold is the identity of the API and the target
; that every capsule linked with it must be for; nld refuses a capsule for
; another target. Capsules that name no target are given this one. The
; bindings of the portable API for this machine (../bindings/bindings.c) are
; linked in beside this text, for the portable capsules that use them.
source_filename = "ansi"
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

; The library's name and its API.
!wyc.library = !{!0}
!0 = !{!"ansi", !"ISO C through the system C library"}

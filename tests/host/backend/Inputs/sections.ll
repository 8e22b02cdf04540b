; Appended to a capsule's notation text: the producer's request for a section
; of its own for each function and each datum.
!wyc.codegen = !{!9000, !9001}
!9000 = !{!"function-sections"}
!9001 = !{!"data-sections"}

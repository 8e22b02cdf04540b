/* Assembly at module level, for the end of big.c. */
__asm__(".globl parts_marker\nparts_marker:\n\tret");

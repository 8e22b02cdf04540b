/* Inline assembly that the assembler warns about. */
int f(int x)
{
    __asm__(".warning \"look here\"");
    return x + 1;
}

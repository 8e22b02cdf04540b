/* Upper-cases the first character in place if it is a to z; an empty string is not written to. */
void capitalise(char *s)
{
    if (*s >= 'a' && *s <= 'z')
        *s = (char)(*s - 'a' + 'A');
}

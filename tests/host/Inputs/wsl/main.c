/* Changes a string literal through a function of another unit, which
   cannot know that the string is a literal. */
#include <stdio.h>

void capitalise(char *s);

int main(void)
{
    char *word = "hello";
    capitalise(word);
    puts(word);
    return 0;
}

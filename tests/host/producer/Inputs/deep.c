/* Defines two globals whose names agree in their first 29 characters, so they are told apart only
   where more characters than that count. */
#define THREE(a, b, c) a
int the_first_of_two_names_alike_one;
int the_first_of_two_names_alike_two;
int main(void) { return 0; }

/* Takes the address of SIZE and assigns to it, which needs an lvalue and not a plain constant. */
int main(void) {
    int *p = &SIZE;
    SIZE = 3;
    return *p;
}

int outside(int x) {
    switch (x) { case 1: x++; case 2: return x; }
    return 0;
}
#pragma Ombrel begin
#pragma Ombrel fall into case disallow
int inside(int x) {
    switch (x) { case 1: x++; case 2: return x; }
    return 0;
}
#pragma Ombrel end
int after(int x) {
    switch (x) { case 1: x++; case 2: return x; }
    return 0;
}
/* This one closes the scope that the mode's start-up file opened... */
#pragma Ombrel end
/* ...and this one none. */
#pragma Ombrel end
#pragma Ombrel fall into case sometimes

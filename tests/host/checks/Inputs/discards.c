/* Drops one call's result outright and narrows another's only through an explicit cast. */
int value(void);
long wide(void);
void caller(void) {
    value();
    int narrow = (int)wide();
    (void)narrow;
}

/* Returns what late gives; its body in startups/late.h reads later_value, so that text has to come
   after this definition. With LIMIT at 10 the exit status is 15. */
static int later_value = 5;
int late(void);
int main(void) { return late(); }

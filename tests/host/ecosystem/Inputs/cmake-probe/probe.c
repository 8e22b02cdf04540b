#include <stdio.h>

#include <probe_sys.h>

int main(void)
{
    printf("probe: -Wall %d, -w %d, system header %d\n", PROBE_TAKES_WALL, PROBE_TAKES_W,
           PROBE_SYS_ANSWER);
    return 0;
}

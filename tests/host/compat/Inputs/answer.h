/* Holds the number deps.c prints, so a change here must rebuild that program. */
#define ANSWER 42

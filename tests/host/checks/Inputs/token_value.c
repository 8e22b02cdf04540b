/* Stands in for the token-definition capsule: defines the constant that
   the token SIZE stands for. */
const int size_token __asm__("nuv.token.SIZE") = 21;

/* Build-time configuration.  Every value here may be overridden with -D. */
#ifndef MICA_CONFIG_H
#define MICA_CONFIG_H

/* log2 of the compressor's window; the packed format stores it, so files
   packed with one setting unpack with any other. */
#ifndef MICA_LZ_WINDOW_BITS
#define MICA_LZ_WINDOW_BITS 15
#endif
#if MICA_LZ_WINDOW_BITS < 8 || MICA_LZ_WINDOW_BITS > 15
#error "MICA_LZ_WINDOW_BITS must be between 8 and 15"
#endif

/* The checked VM traps stack overflow, stack underflow and bad memory
   addresses; the unchecked one trusts the assembler and runs faster. */
#ifndef MICA_VM_CHECKED
#define MICA_VM_CHECKED 0
#endif

#ifndef MICA_VM_STACK
#define MICA_VM_STACK 256
#endif

/* Call depth of the script interpreter before it reports an error instead of
   running out of C stack. */
#ifndef MICA_MAX_DEPTH
#define MICA_MAX_DEPTH 400
#endif

#define MICA_VERSION_MAJOR 1
#define MICA_VERSION_MINOR 4

#endif

/* A program whose function a module it loads calls back. */
#include <dlfcn.h>
#include <stdio.h>

int from_program(void) { return 7; }

int main(int argc, char** argv) {
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        printf("no module: %s\n", dlerror());
        return 1;
    }
    int (*call)(void) = (int (*)(void))dlsym(module, "call_program");
    printf("module says %d\n", call());
    return 0;
}

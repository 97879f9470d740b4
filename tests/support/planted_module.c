/* A stranger's shared object, planted where a module might be looked for:
   loaded, its constructor leaves a mark in the file KOVRA_PLANTED_MARK names. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void leave_mark(void) {
    const char* path = getenv("KOVRA_PLANTED_MARK");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (f) {
        fputs("the planted module ran\n", f);
        fclose(f);
    }
}

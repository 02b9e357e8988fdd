// A module's file as bytes of the program: SKENVARA_MODULE_SYMBOL names them, SKENVARA_MODULE_FILE is
// the module to carry (cmake/EmbedModule.cmake assembles one of these per module).
#define SKENVARA_CAT2(a, b) a##b
#define SKENVARA_CAT(a, b) SKENVARA_CAT2(a, b)
#define SKENVARA_START SKENVARA_CAT(SKENVARA_MODULE_SYMBOL, _start)
#define SKENVARA_END SKENVARA_CAT(SKENVARA_MODULE_SYMBOL, _end)
    .section .rodata.SKENVARA_MODULE_SYMBOL, "a"
    .balign 64
    .globl SKENVARA_START
    .hidden SKENVARA_START
SKENVARA_START:
    .incbin SKENVARA_MODULE_FILE
    .globl SKENVARA_END
    .hidden SKENVARA_END
SKENVARA_END:
    .section .note.GNU-stack, "", @progbits

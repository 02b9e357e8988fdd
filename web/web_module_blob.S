// The web hosts module's file, carried inside the program: a made screen saver is one copy of the
// program file, so the module travels with it.
    .section .rodata.skenvara_web_module, "a"
    .balign 64
    .globl skenvara_web_module_file_start
    .hidden skenvara_web_module_file_start
skenvara_web_module_file_start:
    .incbin SKENVARA_WEB_MODULE_FILE
    .globl skenvara_web_module_file_end
    .hidden skenvara_web_module_file_end
skenvara_web_module_file_end:
    .section .note.GNU-stack, "", @progbits

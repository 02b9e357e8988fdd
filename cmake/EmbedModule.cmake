# skenvara_embed_module(LIBRARY MODULE SYMBOL): adds to LIBRARY the file of the MODULE target as bytes
# between SYMBOL_start and SYMBOL_end (platform/module/module_blob.S), for LoadEmbeddedModule. Assembled
# here rather than through the compiler launcher, whose cache would not see a new module behind an
# unchanged source.
function(skenvara_embed_module library module symbol)
  set(_blob ${CMAKE_CURRENT_BINARY_DIR}/${symbol}_blob.o)
  add_custom_command(OUTPUT ${_blob}
    COMMAND ${CMAKE_C_COMPILER} -c -x assembler-with-cpp
            "-DSKENVARA_MODULE_FILE=\"$<TARGET_FILE:${module}>\"" "-DSKENVARA_MODULE_SYMBOL=${symbol}"
            ${PROJECT_SOURCE_DIR}/platform/module/module_blob.S -o ${_blob}
    DEPENDS ${PROJECT_SOURCE_DIR}/platform/module/module_blob.S ${module} $<TARGET_FILE:${module}>
    COMMENT "Carrying the module ${module}"
    VERBATIM)
  target_sources(${library} PRIVATE ${_blob})
endfunction()

# A program that loads modules exports what the modules' code calls of the engine and the platform.
function(skenvara_export_for_modules target)
  target_link_options(${target} INTERFACE
    "LINKER:--export-dynamic-symbol=_ZN8skenvara*" "LINKER:--export-dynamic-symbol=_ZNK8skenvara*"
    "LINKER:--export-dynamic-symbol=_ZTVN8skenvara*" "LINKER:--export-dynamic-symbol=_ZTIN8skenvara*"
    "LINKER:--export-dynamic-symbol=_ZTSN8skenvara*")
endfunction()

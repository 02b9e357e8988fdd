# Warnings for our own targets only; third-party headers come in as system includes.
function(skenvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2 -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wno-unused-parameter
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()

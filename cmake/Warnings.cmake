# Warnings for our own targets only; third-party headers come in as system includes. The builds that CI
# runs make them errors (scripts/build), so a new warning fails there rather than piling up.
option(SKENVARA_WERROR "Treat warnings of our own targets as errors" OFF)
function(skenvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2 -Wnon-virtual-dtor -Woverloaded-virtual
                                           -Wno-unused-parameter
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(SKENVARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

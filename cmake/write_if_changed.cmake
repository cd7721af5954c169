# Writes a file at configure time only when its text changes: a fresh time stamp on an unchanged file would make
# every build that follows regenerate and relink whatever reads it.
function(nimbral_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" current)
    if(current STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

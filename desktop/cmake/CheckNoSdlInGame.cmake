# Fails when a game or engine source includes an SDL header: only the desktop front end may.
# Run as a script: cmake -DTORVALO_ROOT=<source dir> [-DTORVALO_DIRS="a;b"] -P CheckNoSdlInGame.cmake
# Also include()d at configure time with TORVALO_ROOT set.
if(NOT TORVALO_ROOT)
  message(FATAL_ERROR "CheckNoSdlInGame: TORVALO_ROOT is not set")
endif()
if(NOT TORVALO_DIRS)
  set(TORVALO_DIRS app layout gameplay results menus online social records cloud platform engine)
endif()
set(offenders)
foreach(dir ${TORVALO_DIRS})
  file(GLOB_RECURSE files ${TORVALO_ROOT}/${dir}/*.h ${TORVALO_ROOT}/${dir}/*.hpp
       ${TORVALO_ROOT}/${dir}/*.cpp ${TORVALO_ROOT}/${dir}/*.cc ${TORVALO_ROOT}/${dir}/*.c)
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL[A-Za-z0-9_]*\\.h[>\"]")
    if(hits)
      list(APPEND offenders ${f})
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "SDL is for desktop/ only; these game files include it:\n  ${listed}")
endif()

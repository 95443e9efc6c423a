# torvalo_glob(OUT dir): every .cpp below `dir` (re-globbed at build time, so a new file is picked up).
function(torvalo_glob out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

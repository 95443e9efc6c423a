# The C++ files follow .clang-format: clang-format 14 would change nothing.
if(TORVALO_CLANG_FORMAT)
  add_test(NAME Layout.EveryCppFileFollowsClangFormat
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format ${TORVALO_CLANG_FORMAT})
endif()

# The desktop tests link the front end and run the real `torvalo` program.
target_link_libraries(${target} PRIVATE torvalo_desktop_lib)
if(TARGET torvalo_desktop)
  add_dependencies(${target} torvalo_desktop)
endif()
if(TARGET assets)
  add_dependencies(${target} assets)
endif()
target_compile_definitions(${target} PRIVATE TORVALO_CMAKE_COMMAND="${CMAKE_COMMAND}")
# The push banner tests start the build's torvalo-server.
if(TARGET torvalo_server)
  add_dependencies(${target} torvalo_server)
endif()

# The client tests start the build's torvalo-server.
if(TARGET torvalo_server)
  add_dependencies(${target} torvalo_server)
endif()

# The top-list tests start the build's torvalo-server.
if(TARGET torvalo_server)
  add_dependencies(${target} torvalo_server)
endif()
# The stand-in identity provider (tests/support/IdentityProviderStandIn.h) runs on libmicrohttpd.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
target_link_libraries(${target} PRIVATE PkgConfig::MICROHTTPD)

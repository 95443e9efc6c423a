# The downloads are served by an in-process test server (tests/support/HttpFileServer.h) on a port
# the system picks, so these cases run in parallel with each other and with a game being played.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
target_link_libraries(${target} PRIVATE PkgConfig::MICROHTTPD)

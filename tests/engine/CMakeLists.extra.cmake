# The picture tests build hostile PNG files with zlib's deflate.
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
# The libcurl transport tests talk to an in-process test server (tests/support/HttpFileServer.h).
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
target_link_libraries(${target} PRIVATE PkgConfig::MICROHTTPD)

# The picture tests build hostile PNG files with zlib's deflate.
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB)

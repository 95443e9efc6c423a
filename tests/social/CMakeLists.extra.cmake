# The JVM test loads the bridge into a real JVM. A sanitized library cannot be loaded into
# one, so the game is compiled again, without the sanitizers, into its own shared library.
if(JNI_FOUND)
  add_library(torvalo_jvmtest SHARED
    ${ENGINE_SOURCES} ${PLATFORM_SOURCES} ${PLATFORM_JNI_SOURCES} ${ANDROID_SOURCES} ${GAME_SOURCES} ${RUNTIME_SOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/social/jvm/JvmTestHooks.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/social/jvm/JvmHubHooks.cc)
  target_include_directories(torvalo_jvmtest PRIVATE ${CMAKE_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
  target_compile_definitions(torvalo_jvmtest PRIVATE ${TORVALO_BUILD_SETTING_DEFINITIONS})
  target_compile_options(torvalo_jvmtest PRIVATE -fno-sanitize=all)
  target_link_options(torvalo_jvmtest PRIVATE -fno-sanitize=all)
  target_link_libraries(torvalo_jvmtest PRIVATE PkgConfig::LIBXML2 PkgConfig::CJSON PkgConfig::CURL
    PkgConfig::PNG PkgConfig::JPEG PkgConfig::FREETYPE PkgConfig::SODIUM Threads::Threads)
  set_target_properties(torvalo_jvmtest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/jvmtest)
  add_dependencies(${target} torvalo_jvmtest)
  # The hub test in the JVM talks to the build's torvalo-server.
  if(TARGET torvalo_server)
    add_dependencies(${target} torvalo_server)
  endif()
  target_compile_definitions(${target} PRIVATE
    TORVALO_JVMTEST_LIB_DIR="${CMAKE_BINARY_DIR}/jvmtest"
    TORVALO_JVMTEST_JAVA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/social/java")
endif()
# The hub case in the JVM signs in through a stand-in identity provider on libmicrohttpd.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
target_link_libraries(${target} PRIVATE PkgConfig::MICROHTTPD)

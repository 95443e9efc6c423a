# The service tests run the real torvalo-server over loopback, on SQLite and on a PostgreSQL 15 that a
# ctest fixture starts once for the whole run (tests/server/pg-cluster) and stops at the end.
add_dependencies(${target} torvalo_server)
pkg_check_modules(TEST_LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(TEST_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(${target} PRIVATE PkgConfig::TEST_LIBPQ PkgConfig::TEST_SQLITE3 PkgConfig::SODIUM PkgConfig::CURL)
target_compile_definitions(${target} PRIVATE
  TORVALO_PG_STATE_DIR="${CMAKE_BINARY_DIR}/pgtest"
  TORVALO_CLOUD_API_KEY="${TORVALO_CLOUD_API_KEY}"
  TORVALO_CLOUD_SECRET_KEY="${TORVALO_CLOUD_SECRET_KEY}")
add_test(NAME server_postgres_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/pg-cluster start ${CMAKE_BINARY_DIR}/pgtest)
add_test(NAME server_postgres_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/pg-cluster stop ${CMAKE_BINARY_DIR}/pgtest)
set_tests_properties(server_postgres_start PROPERTIES FIXTURES_SETUP torvalo_postgres)
# Exit code 77: no PostgreSQL binaries; the PostgreSQL cases then skip on their own, unless the
# suite must be whole (TORVALO_REQUIRE_TEST_DEPS: the configure has checked for the binaries).
if(NOT TORVALO_REQUIRE_TEST_DEPS)
  set_tests_properties(server_postgres_start PROPERTIES SKIP_RETURN_CODE 77)
endif()
set_tests_properties(server_postgres_stop PROPERTIES FIXTURES_CLEANUP torvalo_postgres)
set(extra_test_properties FIXTURES_REQUIRED torvalo_postgres)
target_link_libraries(${target} PRIVATE torvalo_server_core)

# The stand-in referee (tests/server/referee-worker) is a program of its own, not part of the suite's
# executable. It is built without the sanitizers: the service limits its address space, which the
# sanitizers' shadow memory would not fit in.
get_target_property(server_test_sources ${target} SOURCES)
list(FILTER server_test_sources EXCLUDE REGEX "/referee-worker/")
set_property(TARGET ${target} PROPERTY SOURCES ${server_test_sources})
add_executable(test_referee ${CMAKE_CURRENT_LIST_DIR}/referee-worker/TestReferee.cpp)
target_compile_options(test_referee PRIVATE -fno-sanitize=all)
target_link_options(test_referee PRIVATE -fno-sanitize=all)
add_dependencies(${target} test_referee)
target_compile_definitions(${target} PRIVATE TORVALO_TEST_REFEREE="$<TARGET_FILE:test_referee>")

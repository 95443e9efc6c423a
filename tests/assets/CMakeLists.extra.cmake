# The asset tests read the manifest with the generator's own parser and need the pack built.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assetgen/Manifest.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assetgen)
target_compile_definitions(${target} PRIVATE
  TORVALO_CARSERVER_DIR="${CMAKE_BINARY_DIR}/carserver"
  ASSETGEN_MANIFEST="${CMAKE_SOURCE_DIR}/tools/assetgen/manifest.txt")
if(TARGET assets)
  add_dependencies(${target} assets)
endif()

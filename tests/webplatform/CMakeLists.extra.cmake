# The web front end's pure parts, built natively: its letterbox, finger ids, text-field changes and
# FreeType text setting (compared with the desktop's SDL_ttf where the desktop is built).
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/web/TouchIds.cpp ${CMAKE_SOURCE_DIR}/web/TextChange.cpp
                                 ${CMAKE_SOURCE_DIR}/web/TextRaster.cpp)
if(TARGET torvalo_desktop_lib)
  target_link_libraries(${target} PRIVATE torvalo_desktop_lib)
  target_compile_definitions(${target} PRIVATE TORVALO_WEB_TEST_SDL_TTF=1)
endif()

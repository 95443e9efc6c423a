# Values fixed at build time. The defaults are development placeholders that point at a
# local service on loopback; a release build passes its own with -D<NAME>=<value>.
# None of these values is ever logged.
#
# A store release is configured with -DTORVALO_STORE_RELEASE=ON: configuring then fails while any
# setting still holds its placeholder, naming each one. (The build type is not the switch: `make
# play` builds Release with the placeholders, against the local service.)

option(TORVALO_STORE_RELEASE "Refuse the development placeholder build settings" OFF)

set(TORVALO_BUILD_SETTING_NAMES)
# Declares one setting: a cache string whose default is the development placeholder.
macro(torvalo_build_setting name placeholder doc)
  set(${name} "${placeholder}" CACHE STRING "${doc}")
  set(TORVALO_PLACEHOLDER_${name} "${placeholder}")
  list(APPEND TORVALO_BUILD_SETTING_NAMES ${name})
endmacro()

torvalo_build_setting(TORVALO_CLOUD_BASE_URL "http://127.0.0.1:8765" "Cloud backend service address")
torvalo_build_setting(TORVALO_CLOUD_API_KEY "0000000000000000000000000000000000000000000000000000000000000001"
    "Cloud API key (64 hexadecimal characters)")
torvalo_build_setting(TORVALO_CLOUD_SECRET_KEY "0000000000000000000000000000000000000000000000000000000000000002"
    "Cloud secret key (64 hexadecimal characters)")
torvalo_build_setting(TORVALO_ANALYTICS_KEY "DEVANALYTICSKEY00000" "Analytics API key (20 characters)")
torvalo_build_setting(TORVALO_MAIL_DOMAIN_SUFFIX "@players.torvalo.test" "Mail domain suffix of account e-mails")
torvalo_build_setting(TORVALO_TWITTER_URL "http://127.0.0.1:8765/social/twitter" "The game's Twitter page")
torvalo_build_setting(TORVALO_INSTAGRAM_URL "http://127.0.0.1:8765/social/instagram" "The game's Instagram page")
torvalo_build_setting(TORVALO_STORE_URL "http://127.0.0.1:8765/store" "The game's store page")
torvalo_build_setting(TORVALO_CAR_FRONT_RIGHT_BASE_URL "http://127.0.0.1:8765/cars/front/"
    "Base address of downloadable front-right car pictures")
torvalo_build_setting(TORVALO_CAR_REAR_BASE_URL "http://127.0.0.1:8765/cars/rear/"
    "Base address of downloadable rear car pictures")
torvalo_build_setting(TORVALO_PROMOTION_URL "http://127.0.0.1:8765/promotion" "Promotion service address")
torvalo_build_setting(TORVALO_PROMOTION_DEFAULT_LINK "http://127.0.0.1:8765/store"
    "Link of the promotion tile before a promotion was downloaded")

if(TORVALO_STORE_RELEASE)
  set(placeholders_left)
  foreach(name ${TORVALO_BUILD_SETTING_NAMES})
    if("${${name}}" STREQUAL "${TORVALO_PLACEHOLDER_${name}}")
      list(APPEND placeholders_left ${name})
    endif()
  endforeach()
  if(placeholders_left)
    list(JOIN placeholders_left ", " names)
    message(FATAL_ERROR "TORVALO_STORE_RELEASE: these build settings still hold their development "
                        "placeholder: ${names}. Pass the release values with -D<NAME>=<value>.")
  endif()
endif()

# A release build (the Release build type or a store release) refuses http:// service and download
# addresses off loopback: here for the build settings, and at run time for addresses given then (an
# environment variable, a command-line option). The web page talks to the origin it was loaded from,
# so its run time is not held to it.
option(TORVALO_ALLOW_CLEAR_HTTP "Let a Release build use http:// addresses off loopback (local network tests only)" OFF)
if(TORVALO_STORE_RELEASE AND TORVALO_ALLOW_CLEAR_HTTP)
  message(FATAL_ERROR "TORVALO_STORE_RELEASE: TORVALO_ALLOW_CLEAR_HTTP must be OFF")
endif()
set(TORVALO_REFUSE_CLEAR_HTTP 0)
if((CMAKE_BUILD_TYPE STREQUAL "Release" OR TORVALO_STORE_RELEASE) AND NOT TORVALO_ALLOW_CLEAR_HTTP)
  include(${CMAKE_CURRENT_LIST_DIR}/ClearHttpCheck.cmake)
  torvalo_refuse_clear_http(TORVALO_CLOUD_BASE_URL TORVALO_CAR_FRONT_RIGHT_BASE_URL TORVALO_CAR_REAR_BASE_URL
                            TORVALO_PROMOTION_URL)
  if(NOT EMSCRIPTEN)
    set(TORVALO_REFUSE_CLEAR_HTTP 1)
  endif()
endif()

set(TORVALO_BUILD_SETTING_DEFINITIONS TORVALO_REFUSE_CLEAR_HTTP=${TORVALO_REFUSE_CLEAR_HTTP})
foreach(name ${TORVALO_BUILD_SETTING_NAMES})
  list(APPEND TORVALO_BUILD_SETTING_DEFINITIONS "${name}=\"${${name}}\"")
endforeach()

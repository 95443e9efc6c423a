# A release build fetches nothing in clear text off loopback: passwords, session tokens and downloads
# would travel readable by anyone on the way. torvalo_refuse_clear_http(NAME...) fails the configure,
# naming each setting whose value is an http:// address to a host other than 127.0.0.1, localhost or
# [::1]. Run as a script (cmake -DNAMES=A;B -DA=... -P ClearHttpCheck.cmake) it checks the values given.

function(torvalo_clear_http_host url out)
  string(TOLOWER "${url}" lower)
  set(${out} "" PARENT_SCOPE)
  if(NOT lower MATCHES "^http://")
    return()
  endif()
  string(REGEX REPLACE "^http://([^/?#]*).*$" "\\1" authority "${lower}")
  string(REGEX REPLACE "^.*@" "" authority "${authority}")  # user info is no host
  if(authority MATCHES "^\\[")
    string(REGEX REPLACE "^(\\[[^]]*\\]).*$" "\\1" host "${authority}")
  else()
    string(REGEX REPLACE ":[0-9]*$" "" host "${authority}")
  endif()
  if(host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR host STREQUAL "localhost" OR host STREQUAL "[::1]")
    return()
  endif()
  set(${out} "${host}" PARENT_SCOPE)
endfunction()

function(torvalo_refuse_clear_http)
  set(refused)
  foreach(name ${ARGN})
    torvalo_clear_http_host("${${name}}" host)
    if(NOT host STREQUAL "")
      list(APPEND refused "${name} (${${name}})")
    endif()
  endforeach()
  if(refused)
    list(JOIN refused ", " text)
    message(FATAL_ERROR "A release build uses https:// for every service and download address off loopback; "
                        "these are http://: ${text}. (For a test on a local network only: "
                        "-DTORVALO_ALLOW_CLEAR_HTTP=ON.)")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  torvalo_refuse_clear_http(${NAMES})
endif()

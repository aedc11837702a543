# add_launcher(name [WINDOWED]): a launcher executable from the core, padded
# to its plain size from plain-sizes.cmake; the size is also written to
# <name>.plainsize beside the executable, for the tests.
function(add_launcher name)
  cmake_parse_arguments(ARG "WINDOWED" "" "" ${ARGN})
  set(size_key "PLAIN_SIZE_${LAUNCHER_HOST}_${name}")
  if(LAUNCHER_SANITIZE)
    set(size_key "${size_key}_sanitized")
  endif()
  set(plain_size "${${size_key}}")
  if(NOT plain_size)
    message(FATAL_ERROR "no plain size recorded for ${size_key} in cmake/plain-sizes.cmake")
  endif()

  add_executable(${name} platform/${LAUNCHER_HOST}/main.cpp appdesc/plainsize.cpp)
  if(LAUNCHER_HOST STREQUAL "win32")
    # The application icon and the version record.
    target_sources(${name} PRIVATE platform/win32/resources/launcher.rc)
  endif()
  target_link_libraries(${name} PRIVATE launchercore)
  target_compile_definitions(${name} PRIVATE LAUNCHER_PLAIN_SIZE=${plain_size}u)
  if(LAUNCHER_HOST STREQUAL "win32")
    if(ARG_WINDOWED)
      target_link_options(${name} PRIVATE -mwindows)
    else()
      target_link_options(${name} PRIVATE -mconsole)
    endif()
    target_link_options(${name} PRIVATE -s -static-libgcc -static-libstdc++)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${name}> -DSIZE=${plain_size}
            -P ${CMAKE_SOURCE_DIR}/cmake/pad.cmake
    VERBATIM)
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.plainsize "${plain_size}\n")
endfunction()

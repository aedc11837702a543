# add_launcher(name [WINDOWED]): a launcher executable from the core, padded
# to its plain size from plain-sizes.cmake, recorded there for the host, the
# architecture and the name (PLAIN_SIZE_<host>_<arch>_<name>); the size is
# also written to <name>.plainsize beside the executable, for the tests.
function(add_launcher name)
  cmake_parse_arguments(ARG "WINDOWED" "" "" ${ARGN})
  set(size_key "PLAIN_SIZE_${LAUNCHER_HOST}_${LAUNCHER_ARCH}_${name}")
  if(LAUNCHER_SANITIZE)
    set(size_key "${size_key}_sanitized")
  endif()
  set(plain_size "${${size_key}}")
  if(NOT plain_size)
    message(FATAL_ERROR "no plain size recorded for ${size_key} in cmake/plain-sizes.cmake")
  endif()

  add_executable(${name} launcher/main.cpp appdesc/plainsize.cpp)
  if(LAUNCHER_HOST STREQUAL "win32")
    target_sources(${name} PRIVATE platform/win32/variant.cpp)
  endif()
  if(LAUNCHER_HOST STREQUAL "win32")
    # The application icon, the version record and the manifest; the
    # resource compiler's inputs are rebuilt into it when they change.
    target_sources(${name} PRIVATE platform/win32/resources/launcher.rc)
    set_source_files_properties(platform/win32/resources/launcher.rc PROPERTIES OBJECT_DEPENDS
      "${CMAKE_SOURCE_DIR}/platform/win32/resources/launcher.ico;${CMAKE_SOURCE_DIR}/platform/win32/resources/launcher.manifest")
  endif()
  target_link_libraries(${name} PRIVATE launchercore)
  target_compile_definitions(${name} PRIVATE LAUNCHER_PLAIN_SIZE=${plain_size}u)
  if(LAUNCHER_HOST STREQUAL "win32")
    # The same size for the plain-size record, as a 32-bit number of the
    # resource compiler.
    target_compile_definitions(${name} PRIVATE $<$<COMPILE_LANGUAGE:RC>:LAUNCHER_PLAIN_SIZE_RECORD=${plain_size}L>)
  endif()
  if(LAUNCHER_HOST STREQUAL "win32")
    if(ARG_WINDOWED)
      target_link_options(${name} PRIVATE -mwindows)
    else()
      target_link_options(${name} PRIVATE -mconsole)
      # Its messages go to the standard error stream, not into boxes.
      target_compile_definitions(${name} PRIVATE LAUNCHER_CONSOLE_VARIANT)
    endif()
    target_link_options(${name} PRIVATE -s -static-libgcc -static-libstdc++)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${name}> -DSIZE=${plain_size}
            -P ${CMAKE_SOURCE_DIR}/cmake/pad.cmake
    VERBATIM)
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.plainsize "${plain_size}\n")
endfunction()

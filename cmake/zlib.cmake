# zlib, linked statically into every build: the jar reader inflates a
# deflated manifest with it. Debian's zlib1g-dev serves the Linux builds,
# libz-mingw-w64-dev the Windows ones. The archive is named by its full path:
# with mingw-w64, -lz would pick the import library of zlib1.dll instead, and
# the launcher must import nothing beyond its few system libraries. Only the
# archive members the core references are linked, so nothing of zlib is in
# an executable until the launch reads a jar.
#
# Sets ZLIB_STATIC_LIBRARY and ZLIB_INCLUDE_DIR; link_zlib(target) adds both
# to target.
find_library(ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED
  DOC "zlib's static archive (zlib1g-dev, libz-mingw-w64-dev)")
find_path(ZLIB_INCLUDE_DIR zlib.h REQUIRED)

function(link_zlib target)
  target_include_directories(${target} PUBLIC ${ZLIB_INCLUDE_DIR})
  target_link_libraries(${target} PUBLIC ${ZLIB_STATIC_LIBRARY})
endfunction()

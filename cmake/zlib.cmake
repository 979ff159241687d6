# zlib and its minizip (ZIP and ZIP64, read and write), compiled statically from Debian's
# source package, which scripts/fetch-zlib.sh unpacks beside the build trees. Each tree
# builds it with its own compiler, so the tests, fuzzers and benchmarks run the very
# code that goes into Folvane.exe.
set(FOLVANE_ZLIB_SOURCE ${CMAKE_BINARY_DIR}/../third_party/zlib CACHE PATH "Debian's zlib source, unpacked")
get_filename_component(zlib_source ${FOLVANE_ZLIB_SOURCE} ABSOLUTE)
if(NOT EXISTS ${zlib_source}/contrib/minizip/zip.c)
  message(FATAL_ERROR "No zlib source in ${zlib_source}: run scripts/fetch-zlib.sh first (make does)")
endif()

add_library(folvane_zlib STATIC
  ${zlib_source}/adler32.c ${zlib_source}/compress.c ${zlib_source}/crc32.c ${zlib_source}/deflate.c
  ${zlib_source}/infback.c ${zlib_source}/inffast.c ${zlib_source}/inflate.c ${zlib_source}/inftrees.c
  ${zlib_source}/trees.c ${zlib_source}/uncompr.c ${zlib_source}/zutil.c
  ${zlib_source}/contrib/minizip/ioapi.c ${zlib_source}/contrib/minizip/zip.c
  ${zlib_source}/contrib/minizip/unzip.c)
target_include_directories(folvane_zlib SYSTEM PUBLIC ${zlib_source} ${zlib_source}/contrib/minizip)
# No encryption: the backup is never encrypted, and an encrypted entry is refused. The
# buffers of one write and one read are 1 MiB, so a large file moves in large steps.
target_compile_definitions(folvane_zlib PUBLIC NOCRYPT NOUNCRYPT PRIVATE Z_BUFSIZE=1048576 UNZ_BUFSIZE=1048576
  _LARGEFILE64_SOURCE)
set_target_properties(folvane_zlib PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
target_compile_options(folvane_zlib PRIVATE -w)

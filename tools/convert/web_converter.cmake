# The page's picture converter: the converter's own picture code, with
# libimagequant and zlib built here from Debian's source packages of the
# versions the native command links (scripts/web-sources.sh fetches them
# into the build folder once), so the page gives the command's bytes. The
# models' libraries are not built for the page.
set(FIREDEMO_WEB_SOURCES ${CMAKE_BINARY_DIR}/sources)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-sources.sh ${FIREDEMO_WEB_SOURCES}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The page's converter needs the sources of libimagequant and zlib: scripts/web-sources.sh failed")
endif()

# As Debian builds them, less what WebAssembly has not (SSE, OpenMP): the
# same float arithmetic, no contraction into fused operations.
set(FIREDEMO_C_SOURCE_OPTIONS -O2 -ffp-contract=off -w)
set(iq ${FIREDEMO_WEB_SOURCES}/libimagequant)
add_library(fd_web_imagequant STATIC ${iq}/pam.c ${iq}/mediancut.c ${iq}/blur.c ${iq}/mempool.c ${iq}/kmeans.c
                                     ${iq}/nearest.c ${iq}/libimagequant.c)
target_include_directories(fd_web_imagequant PUBLIC ${iq})
# musl's qsort is not stable, glibc's is: both builds sort with the same one.
target_compile_definitions(fd_web_imagequant PRIVATE qsort=firedemo_stable_qsort)
target_compile_options(fd_web_imagequant PRIVATE ${FIREDEMO_C_SOURCE_OPTIONS} -std=c99)
# Debian builds it with SSE on amd64, whose colour differences add their
# terms in another order than the plain C: the same SSE code here, through
# WebAssembly's SIMD (each operation IEEE's, as on the processor). __amd64
# answers the library's check for SSE at run time, and nothing else.
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  target_compile_definitions(fd_web_imagequant PRIVATE USE_SSE=1 __amd64=1)
  target_compile_options(fd_web_imagequant PRIVATE -msse -msimd128)
endif()

set(z ${FIREDEMO_WEB_SOURCES}/zlib)
add_library(fd_web_zlib STATIC ${z}/adler32.c ${z}/crc32.c ${z}/deflate.c ${z}/inffast.c ${z}/inflate.c
                               ${z}/inftrees.c ${z}/trees.c ${z}/zutil.c)
target_include_directories(fd_web_zlib PUBLIC ${z})
target_compile_options(fd_web_zlib PRIVATE ${FIREDEMO_C_SOURCE_OPTIONS})

# stb's decoders from the system's headers (libstb-dev), alone: the rest of
# /usr/include is not for WebAssembly.
file(COPY /usr/include/stb/stb_image.h /usr/include/stb/stb_image_resize.h
     DESTINATION ${CMAKE_BINARY_DIR}/stb-include/stb)

add_library(fd_web_convert STATIC picture_converter.cpp picture_file.cpp stb_image.cpp stable_qsort.cpp)
target_include_directories(fd_web_convert PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/stb-include
                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(fd_web_convert PUBLIC fd_web_imagequant fd_web_zlib fd_pc)
set_source_files_properties(stb_image.cpp PROPERTIES COMPILE_OPTIONS -w)

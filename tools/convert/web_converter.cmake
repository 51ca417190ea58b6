# The page's converters: the converter's own picture and model code, with
# libimagequant, zlib, assimp and meshoptimizer built here from Debian's
# source packages of the versions the native command links
# (scripts/web-sources.sh fetches them into the build folder once), so the
# page gives the command's bytes.
set(FIREDEMO_WEB_SOURCES ${CMAKE_BINARY_DIR}/sources)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-sources.sh ${FIREDEMO_WEB_SOURCES}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The page's converters need Debian's sources of their libraries: scripts/web-sources.sh failed")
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
# With minizip from zlib's contrib, which assimp reads zipped formats with.
add_library(fd_web_zlib STATIC ${z}/adler32.c ${z}/crc32.c ${z}/deflate.c ${z}/inffast.c ${z}/inflate.c
                               ${z}/inftrees.c ${z}/trees.c ${z}/zutil.c ${z}/contrib/minizip/unzip.c
                               ${z}/contrib/minizip/ioapi.c)
target_include_directories(fd_web_zlib PUBLIC ${z} ${z}/contrib/minizip)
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

# Models: assimp with the importers of the formats the command is tried on,
# no exporters; its own build, with C++ exceptions, which assimp reports
# its errors by. Debian's source asks for draco whatever the options say
# (use-system-libdraco.patch), though nothing uses it without
# ASSIMP_BUILD_DRACO: an empty package answers. utf8cpp's headers come from
# the system (libutfcpp-dev), stb's as above.
set(FIREDEMO_ASSIMP ${CMAKE_BINARY_DIR}/assimp)
file(WRITE ${FIREDEMO_ASSIMP}/no-draco/dracoConfig.cmake "# draco is not built for the page\n")
file(COPY /usr/include/utf8cpp DESTINATION ${CMAKE_BINARY_DIR}/stb-include)
file(MAKE_DIRECTORY ${FIREDEMO_ASSIMP}/build/include)
set(FIREDEMO_ASSIMP_IMPORTERS OBJ STL PLY GLTF 3DS FBX COLLADA X OFF)
list(TRANSFORM FIREDEMO_ASSIMP_IMPORTERS REPLACE "(.+)" "-DASSIMP_BUILD_\\1_IMPORTER=ON")
include(ExternalProject)
ExternalProject_Add(fd_web_assimp_build
  SOURCE_DIR ${FIREDEMO_WEB_SOURCES}/assimp
  BINARY_DIR ${FIREDEMO_ASSIMP}/build
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             "-DCMAKE_CXX_FLAGS=-fexceptions -ffp-contract=off -I${CMAKE_BINARY_DIR}/stb-include -I${CMAKE_BINARY_DIR}/stb-include/utf8cpp"
             "-DCMAKE_C_FLAGS=-ffp-contract=off -I${CMAKE_BINARY_DIR}/stb-include"
             -Ddraco_DIR=${FIREDEMO_ASSIMP}/no-draco -DBUILD_SHARED_LIBS=OFF -DASSIMP_BUILD_TESTS=OFF
             -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_NO_EXPORT=ON -DASSIMP_WARNINGS_AS_ERRORS=OFF
             -DASSIMP_BUILD_ZLIB=OFF -DZLIB_INCLUDE_DIR=${z} -DZLIB_LIBRARY=$<TARGET_FILE:fd_web_zlib>
             -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF ${FIREDEMO_ASSIMP_IMPORTERS}
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target assimp
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${FIREDEMO_ASSIMP}/build/lib/libassimp.a)
add_dependencies(fd_web_assimp_build fd_web_zlib)
add_library(fd_web_assimp STATIC IMPORTED)
set_target_properties(fd_web_assimp PROPERTIES IMPORTED_LOCATION ${FIREDEMO_ASSIMP}/build/lib/libassimp.a
  INTERFACE_INCLUDE_DIRECTORIES "${FIREDEMO_WEB_SOURCES}/assimp/include;${FIREDEMO_ASSIMP}/build/include")
add_dependencies(fd_web_assimp fd_web_assimp_build)

set(mo ${FIREDEMO_WEB_SOURCES}/meshoptimizer/src)
add_library(fd_web_meshoptimizer STATIC ${mo}/simplifier.cpp ${mo}/indexgenerator.cpp ${mo}/allocator.cpp)
target_include_directories(fd_web_meshoptimizer PUBLIC ${mo})
target_compile_options(fd_web_meshoptimizer PRIVATE -O2 -ffp-contract=off -w)

add_library(fd_web_model STATIC model_converter.cpp input_file.cpp)
target_include_directories(fd_web_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_compile_options(fd_web_model PUBLIC -fexceptions)
target_link_libraries(fd_web_model PUBLIC fd_web_assimp fd_web_meshoptimizer fd_web_zlib fd_engine3d)

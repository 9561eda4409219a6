# The web page of a game: `cmake -DGAME=DIR -DTITLE=T -DBUILD=DIR -DOUT=DIR -P page.cmake`
# puts into OUT index.html, the program (vek.js, vek.wasm from BUILD) and
# vek.data, one packed file of the game folder's files that the game reads
# (tools/gamefiles.cmake), which the page checks (size and CRC-32) before
# the game starts.
include(${CMAKE_CURRENT_LIST_DIR}/../tools/gamefiles.cmake)
get_filename_component(GAME ${GAME} ABSOLUTE)
get_filename_component(OUT ${OUT} ABSOLUTE)
get_filename_component(BUILD ${BUILD} ABSOLUTE)
set(stage ${BUILD}/stage)
file(REMOVE_RECURSE ${stage} ${OUT})
file(MAKE_DIRECTORY ${stage} ${OUT})
foreach(f ${VEK_GAME_FILES})
  if(EXISTS ${GAME}/${f})
    file(COPY ${GAME}/${f} DESTINATION ${stage})
  endif()
endforeach()
foreach(f ${VEK_GAME_FOLDERS})
  if(EXISTS ${GAME}/${f})
    file(COPY ${GAME}/${f} DESTINATION ${stage})
  endif()
endforeach()
string(REPLACE ";" ";PATTERN;" maps "PATTERN;${VEK_GAME_MAPS}")
string(REPLACE ";" ";PATTERN;" tables "PATTERN;${VEK_GAME_TABLES}")
file(COPY ${GAME}/MAPS DESTINATION ${stage} FILES_MATCHING ${maps})
file(COPY ${GAME}/gamedata DESTINATION ${stage} FILES_MATCHING ${tables})

execute_process(COMMAND python3 /usr/share/emscripten/tools/file_packager.py vek.data
                --preload ${stage}@/game --js-output=${BUILD}/datafiles.js WORKING_DIRECTORY ${OUT}
                RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why)
if(failed)
  message(FATAL_ERROR "the game's files could not be packed: ${why}")
endif()
execute_process(COMMAND python3 -c "import sys, zlib; d = open(sys.argv[1], 'rb').read(); print(len(d), zlib.crc32(d))"
                ${OUT}/vek.data OUTPUT_VARIABLE sizecrc OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(sizecrc)
list(GET sizecrc 0 VEK_DATA_SIZE)
list(GET sizecrc 1 VEK_DATA_CRC)
file(READ ${BUILD}/datafiles.js VEK_DATA_LOADER)
string(REPLACE "${OUT}/vek.data" "vek.data" VEK_DATA_LOADER "${VEK_DATA_LOADER}")
set(VEK_TITLE ${TITLE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${OUT}/index.html @ONLY)
file(COPY ${BUILD}/vek.js ${BUILD}/vek.wasm DESTINATION ${OUT})
message(STATUS "the web page of ${GAME} is in ${OUT}")

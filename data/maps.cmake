# The demo game's maps: each Tiled map data/tiled/NAME.tmx becomes
# MAPS/NAME.VEK through tmx2vek; the tilesets it refers to are inputs too.
set(VEK_MAPS town:TOWN house:HOUSE world:WORLD grove:GROVE)
file(GLOB VEK_TILESETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tiled/*.tsx)
foreach(pair ${VEK_MAPS})
  string(REPLACE ":" ";" names ${pair})
  list(GET names 0 source)
  list(GET names 1 target)
  set(out ${CMAKE_SOURCE_DIR}/data/MAPS/${target}.VEK)
  set(src ${CMAKE_SOURCE_DIR}/data/tiled/${source}.tmx)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:tmx2vek> ${src} ${out}
    DEPENDS tmx2vek ${src} ${VEK_TILESETS}
    COMMENT "tmx2vek ${source}.tmx")
  set_property(GLOBAL APPEND PROPERTY VEK_DATA_OUTPUTS ${out})
endforeach()

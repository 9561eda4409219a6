# The item table and the starting party: gamedata/items.dat and players.dat,
# compiled by vekdata from the readable sources beside them.
foreach(table items players)
  set(out ${CMAKE_SOURCE_DIR}/data/gamedata/${table}.dat)
  set(src ${CMAKE_SOURCE_DIR}/data/gamedata/${table}.txt)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:vekdata> ${src} ${out}
    DEPENDS vekdata ${src}
    COMMENT "vekdata ${table}.txt")
  set_property(GLOBAL APPEND PROPERTY VEK_DATA_OUTPUTS ${out})
endforeach()

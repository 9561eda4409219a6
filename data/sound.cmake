# The demo's music and effects: every score in data/sound/ becomes an XM
# module in MUSIC/ (town.score -> MUSIC/TOWN.XM) through vekmusic, and the
# effect parameters become the WAV files in sfx/ through veksfx.
file(GLOB VEK_SCORES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/sound/*.score)
set(VEK_SOUND_OUTPUTS)
foreach(score ${VEK_SCORES})
  get_filename_component(song ${score} NAME_WE)
  string(TOUPPER ${song} song)
  set(xm ${CMAKE_SOURCE_DIR}/data/MUSIC/${song}.XM)
  add_custom_command(OUTPUT ${xm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/data/MUSIC
    COMMAND $<TARGET_FILE:vekmusic> ${score} ${xm}
    DEPENDS vekmusic ${score}
    COMMENT "Composing MUSIC/${song}.XM")
  list(APPEND VEK_SOUND_OUTPUTS ${xm})
endforeach()

set(VEK_EFFECTS popup popdown select thunder)
list(TRANSFORM VEK_EFFECTS PREPEND ${CMAKE_SOURCE_DIR}/data/sfx/)
list(TRANSFORM VEK_EFFECTS APPEND .wav)
add_custom_command(OUTPUT ${VEK_EFFECTS}
  COMMAND $<TARGET_FILE:veksfx> ${CMAKE_SOURCE_DIR}/data/sound/effects.sfx ${CMAKE_SOURCE_DIR}/data/sfx
  DEPENDS veksfx ${CMAKE_SOURCE_DIR}/data/sound/effects.sfx
  COMMENT "Making the sound effects in sfx/")
list(APPEND VEK_SOUND_OUTPUTS ${VEK_EFFECTS})
set_property(GLOBAL APPEND PROPERTY VEK_DATA_OUTPUTS ${VEK_SOUND_OUTPUTS})

# The demo's pictures and font, drawn by hand as text in data/art/ and made
# by vekart: the tile sheets (with the PNGs Tiled shows), backgrounds, script
# pictures, the sprite sheet and the font datafile.
set(VEK_ART ${CMAKE_SOURCE_DIR}/data/art)
set(VEK_ART_OUTPUTS)

# art/SOURCE.txt -> OUTPUT (relative to data/), and optionally a PNG for Tiled
function(vek_art source output png)
  set(out ${CMAKE_SOURCE_DIR}/data/${output})
  get_filename_component(dir ${out} DIRECTORY)
  set(outs ${out})
  set(args ${VEK_ART}/${source}.txt ${out})
  if(png)
    list(APPEND outs ${CMAKE_SOURCE_DIR}/data/${png})
    list(APPEND args --png ${CMAKE_SOURCE_DIR}/data/${png})
  endif()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:vekart> draw ${args}
    DEPENDS vekart ${VEK_ART}/${source}.txt ${VEK_ART}/palette.txt
    COMMENT "vekart ${source}.txt")
  set(VEK_ART_OUTPUTS ${VEK_ART_OUTPUTS} ${outs} PARENT_SCOPE)
endfunction()

vek_art(town GFX/TOWN.PCX tiled/town.png)
vek_art(house GFX/HOUSE.PCX tiled/house.png)
vek_art(worldmap GFX/WORLDMAP.PCX tiled/worldmap.png)
vek_art(collision tiled/collision.png "")
vek_art(townbg GFX/TOWNBG.PCX "")
vek_art(housebg GFX/HOUSEBG.PCX "")
vek_art(sky GFX/SKY.PCX "")
vek_art(letter GFX/LETTER.PCX "")
vek_art(portrait GFX/PORTRAIT.PCX "")
vek_art(sprites gfx/sprites.pcx "")

set(font ${CMAKE_SOURCE_DIR}/data/gfx/myfont.dat)
add_custom_command(OUTPUT ${font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/data/gfx
  COMMAND $<TARGET_FILE:vekart> font ${VEK_ART}/font.txt ${font}
  DEPENDS vekart ${VEK_ART}/font.txt
  COMMENT "vekart font.txt")
list(APPEND VEK_ART_OUTPUTS ${font})

set_property(GLOBAL APPEND PROPERTY VEK_DATA_OUTPUTS ${VEK_ART_OUTPUTS})

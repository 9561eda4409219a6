# The files of a game folder that the game reads, which are what is
# installed or put on the web: its binary files and the text files it reads
# (settings and scripts), not the sources they come from nor saved games.
# Included by data/CMakeLists.txt for the installed demo and by
# web/page.cmake for a game's web page.
set(VEK_GAME_FILES gfx.ini soundsys.ini controls.ini)  # those of them it has
set(VEK_GAME_FOLDERS gfx GFX sfx MUSIC lang)            # whole
set(VEK_GAME_MAPS "*.VEK" "*.TXT")                      # in MAPS/
set(VEK_GAME_TABLES "*.dat" "game.ini")                 # in gamedata/

# Run by cmake --install: the desktop's menu entry of the installed demo,
# with the program's full installed name (DESTDIR only stages the files).
file(READ ${VEK_DESKTOP_IN} entry)
string(REPLACE "@BINDIR@" "${CMAKE_INSTALL_PREFIX}/${VEK_DESKTOP_BIN}" entry "${entry}")
set(out "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VEK_DESKTOP_DIR}/vek.desktop")
message(STATUS "Installing: ${out}")
file(WRITE ${out} "${entry}")

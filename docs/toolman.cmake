# Run as a script by the build: writes the man page OUT of the tool NAME
# (at TOOL) from what its --help prints, under a NAME line saying ABOUT.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --help ended with ${rc}: ${err}")
endif()
# As roff: backslashes and minus signs escaped, no line read as a request.
set(help "${out}${err}")
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER ${NAME} title)
file(WRITE ${OUT}.tmp ".TH ${title} 1 \"\" \"vek ${VERSION}\" \"Vek authoring tools\"
.SH NAME
${NAME} \\- ${ABOUT}
.SH USAGE
.nf
${help}.fi
.SH SEE ALSO
.BR vek (6)
")
file(RENAME ${OUT}.tmp ${OUT})

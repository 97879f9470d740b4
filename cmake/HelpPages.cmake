# Writes the man page kovra.1 and the bash completion of kovra from the
# executable's own --help texts, so that neither can drift from the program.
# Run as a script:
#   cmake -DKOVRA=path/to/kovra -DVERSION=x.y.z -DMAN=kovra.1 -DCOMPLETION=kovra \
#         -DDOCS=/usr/share/doc/kovra -P cmake/HelpPages.cmake
foreach(var KOVRA VERSION MAN COMPLETION DOCS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HelpPages.cmake needs -D${var}=...")
  endif()
endforeach()

set(commands run build dump pack)

function(help_of out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${KOVRA} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "'kovra ${ARGN} --help' failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff: kept as it is laid out (no filling), with backslashes,
# hyphens and lines that would read as requests escaped.
function(roff_of out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

help_of(main_help)
# The first line is "kovra: what it does".
string(REGEX MATCH "^kovra: ([^\n]*)" first_line "${main_help}")
set(summary "${CMAKE_MATCH_1}")
string(FIND "${main_help}" "usage:" at)
string(SUBSTRING "${main_help}" ${at} -1 main_rest)

set(page ".\\\" Made from the --help texts of kovra ${VERSION} (cmake/HelpPages.cmake); do not edit.\n")
string(APPEND page ".TH KOVRA 1 \"\" \"kovra ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nkovra \\- ${summary}\n")
roff_of(synopsis "${main_rest}")
string(APPEND page ".SH SYNOPSIS\n${synopsis}")
string(APPEND page ".SH DESCRIPTION\n")
string(APPEND page "Kovra runs programs of a visual programming language made for games and teaching: ")
string(APPEND page "in a window on the desktop, or headless with virtual time for tests. ")
string(APPEND page "Each command is described below as its own \\fB\\-\\-help\\fR gives it.\n")
string(APPEND page ".SH COMMANDS\n")

set(run_options "")
foreach(command ${commands})
  help_of(text ${command})
  roff_of(body "${text}")
  string(APPEND page ".SS kovra ${command}\n${body}")
  # Options of the command: the words starting with - at the start of a help line,
  # with a second name after a comma, or a second option after the first one's
  # argument ("--screenshots DIR --every N").
  string(REGEX MATCHALL "\n  +(-[-a-z]+)(, (--[-a-z]+)| [A-Z]+ (--[-a-z]+))?" found "\n${text}")
  set(options "")
  foreach(line ${found})
    string(REGEX MATCHALL "-[-a-z]+" words "${line}")
    list(APPEND options ${words})
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(JOIN options " " options)
  set(options_${command} "${options}")
endforeach()

string(APPEND page ".SH FILES\n")
string(APPEND page ".TP\n.I *.kvi\nprogram images; \\fBkovra run\\fR runs them, as a double click does on the desktop\n")
string(APPEND page ".TP\n.I *.kvs\nprogram sources; \\fBkovra build\\fR builds them into images\n")
string(APPEND page ".SH SEE ALSO\nThe documentation in \\fI${DOCS}\\fR, beginning with \\fItutorial.md\\fR;\n")
string(APPEND page "example programs in \\fI${DOCS}/examples\\fR.\n")
file(WRITE ${MAN} "${page}")

list(JOIN commands " " command_words)
set(completion "# bash completion of kovra, made from its --help texts (cmake/HelpPages.cmake).\n")
string(APPEND completion "_kovra() {\n")
string(APPEND completion "  local cur=\${COMP_WORDS[COMP_CWORD]} command=\${COMP_WORDS[1]}\n")
string(APPEND completion "  if [ \"\$COMP_CWORD\" -eq 1 ]; then\n")
string(APPEND completion "    COMPREPLY=(\$(compgen -W \"${command_words} --help --version\" -- \"\$cur\"))\n")
string(APPEND completion "    return\n  fi\n")
string(APPEND completion "  local options=\n  case \$command in\n")
foreach(command ${commands})
  string(APPEND completion "    ${command}) options=\"${options_${command}}\" ;;\n")
endforeach()
string(APPEND completion "  esac\n")
string(APPEND completion "  if [[ \$cur == -* ]]; then\n")
string(APPEND completion "    COMPREPLY=(\$(compgen -W \"\$options\" -- \"\$cur\"))\n")
string(APPEND completion "  else\n")
string(APPEND completion "    COMPREPLY=(\$(compgen -f -- \"\$cur\"))\n")
string(APPEND completion "  fi\n}\n")
string(APPEND completion "complete -o filenames -F _kovra kovra\n")
file(WRITE ${COMPLETION} "${completion}")

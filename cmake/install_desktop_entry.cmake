# Run by `cmake --install`: writes the desktop entry with the installed program's full path in
# Exec=, so the entry starts KORVA from a desktop whatever PATH holds. The prefix is known only
# now (--prefix may differ from the configured one); DESTDIR stages the file without changing
# the path it names. Needs korva_entry_source, korva_entry_bindir and korva_entry_datadir.
if(IS_ABSOLUTE "${korva_entry_bindir}")
  set(program "${korva_entry_bindir}/korva")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${korva_entry_bindir}/korva")
endif()
# A desktop entry's Exec takes '%' as %%; a path with blanks or the shell's characters is quoted,
# with '"', '`', '$' and '\' escaped, and the value's own escaping doubles every '\' again.
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
file(READ "${korva_entry_source}" entry)
string(REPLACE "\nExec=korva " "\nExec=${program} " named "${entry}")
if(named STREQUAL entry)
  message(FATAL_ERROR "${korva_entry_source} holds no line \"Exec=korva ...\" to name the program in")
endif()
if(IS_ABSOLUTE "${korva_entry_datadir}")
  set(folder "$ENV{DESTDIR}${korva_entry_datadir}/applications")
else()
  set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${korva_entry_datadir}/applications")
endif()
message(STATUS "Installing: ${folder}/korva.desktop")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/korva.desktop" "${named}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/korva.desktop")

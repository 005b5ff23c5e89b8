# Run by `cmake --install`: writes the desktop entry with the installed program's full path in
# Exec=, so the entry starts KORVA from a desktop whatever PATH holds. The prefix is known only
# now (--prefix may differ from the configured one); DESTDIR stages the file without changing
# the path it names. Needs korva_entry_source, korva_entry_bindir and korva_entry_datadir.
# The install folder `dir` (a GNUInstallDirs value), under the prefix unless it is absolute.
function(korva_installed_folder dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

korva_installed_folder("${korva_entry_bindir}" bindir)
set(program "${bindir}/korva")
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
korva_installed_folder("${korva_entry_datadir}" datadir)
set(folder "$ENV{DESTDIR}${datadir}/applications")
message(STATUS "Installing: ${folder}/korva.desktop")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/korva.desktop" "${named}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/korva.desktop")

# Installs the build into a folder of its own and starts the installed
# program with a fresh KELTREMODA_HOME: the shipped files are where the
# program seeds its folder from, and the program starts with its library.

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${err}")
endif()
foreach(installed bin/KelTremoda bin/KelTransit bin/libsigcore.so
                  share/KelTremoda/Language/Tremoda_Lng.lst share/KelTremoda/Language/Tremoda_en.lng
                  share/KelTremoda/Tremoda_Help.html share/KelTremoda/help/de/help_de.html
                  share/KelTremoda/help/en/help_en.html)
  if(NOT EXISTS ${WORK}/prefix/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{KELTREMODA_HOME} ${WORK}/home)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${WORK}/prefix/bin/KelTremoda --quit-after-start RESULT_VARIABLE rc TIMEOUT 60
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed KelTremoda --quit-after-start ended with ${rc}:\n${out}${err}")
endif()
foreach(seeded Language/Tremoda_en.lng Language/Tremoda_Lng.lst help/en/help_en.html Tremoda_Help.html
               KelTremoda.ini)
  if(NOT EXISTS ${WORK}/home/${seeded})
    message(FATAL_ERROR "the program folder lacks ${seeded}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

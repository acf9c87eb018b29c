# Checks the built program: its link (libsigcore.so found beside it through
# an RPATH of $ORIGIN, every name bound at load time, the sixteen analysis
# functions imported) and a first start on the offscreen platform that
# writes the settings file with its defaults and quits by itself.

execute_process(COMMAND readelf -d -W ${PROGRAM} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed")
endif()
foreach(expected "(NEEDED)[^\n]*\\[libsigcore.so\\]" "(RPATH)[^\n]*\\[\\$ORIGIN\\]" "FLAGS[^\n]*NOW")
  if(NOT dyn MATCHES "${expected}")
    message(FATAL_ERROR "dynamic section lacks ${expected}:\n${dyn}")
  endif()
endforeach()

execute_process(COMMAND readelf --dyn-syms -W ${PROGRAM} OUTPUT_VARIABLE syms)
foreach(name Clear1D_ Copy1D_ Add1D_ Mul1D_ LinEv1D_ MaxMin1D_ Sum1D_ ReFFT_ ReInvFFT_
             AutoPowerSpectrum_ SpectrumUnitConversion_ AllocIIRFilterPtr_ ResetIIRFilter_
             FreeIIRFilterPtr_ IIRCascadeFiltering_ ScaledWindow_)
  if(NOT syms MATCHES "UND ${name}\n")
    message(FATAL_ERROR "${name} is not imported")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{KELTREMODA_HOME} ${WORK})
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --quit-after-start RESULT_VARIABLE rc TIMEOUT 60
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "KelTremoda --quit-after-start ended with ${rc}:\n${out}${err}")
endif()
if(NOT EXISTS ${WORK}/KelTremoda.ini)
  message(FATAL_ERROR "no settings file written")
endif()
file(READ ${WORK}/KelTremoda.ini ini)
foreach(expected "Language=en" "LogFile=0" "A8Norm=2")
  string(FIND "${ini}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "settings file lacks ${expected}:\n${ini}")
  endif()
endforeach()

# Joins files into one, in the order given:
#   cmake -DOUTPUT=FILE "-DINPUTS=A;B;..." -P concat.cmake
set(text "")
foreach(input ${INPUTS})
  file(READ ${input} part)
  string(APPEND text "${part}")
  if(NOT part MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")

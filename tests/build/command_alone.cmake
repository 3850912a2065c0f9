# Configures and builds the project with -DBUILD_TESTING=OFF as a machine
# without GoogleTest, libpng, benchmark or Python would (each package made
# unfindable), then converts the sample with the command built: the command,
# the class and the manual need none of them.
# Usage: cmake -DSOURCE=DIR -DBINARY=DIR -DGENERATOR=G -DSOURCES=... -P command_alone.cmake
set(unfindable)
foreach(package GTest PNG benchmark Python3 Python)
  list(APPEND unfindable -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DBUILD_TESTING=OFF ${unfindable} ${SOURCES}
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "configuring with -DBUILD_TESTING=OFF failed:\n${said}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "building with -DBUILD_TESTING=OFF failed:\n${said}")
endif()
foreach(made emblem emblem.1.gz libs/datatypes/emblem.datatype DataTypes/icns)
  if(NOT EXISTS ${BINARY}/${made})
    message(FATAL_ERROR "${made} was not built")
  endif()
endforeach()
if(EXISTS ${BINARY}/tests)
  message(FATAL_ERROR "the tests were configured too")
endif()
file(REMOVE_RECURSE ${BINARY}/out)
execute_process(COMMAND ${BINARY}/emblem convert --all ${SOURCE}/examples/sample.icns -o ${BINARY}/out/
                RESULT_VARIABLE failed ERROR_VARIABLE said)
file(GLOB written ${BINARY}/out/*.png)
list(LENGTH written count)
if(failed OR NOT count EQUAL 18)
  message(FATAL_ERROR "the command built alone did not convert the sample (${count} files): ${said}")
endif()

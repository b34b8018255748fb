# Runs generate.py into OUT_DIR and fails when a generated file differs from the checked-in one.
file(REMOVE_RECURSE ${OUT_DIR})
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/generate.py --out ${OUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate.py failed: ${status}")
endif()
foreach(name Types.h Types.cpp schema.graphql)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${name} ${OUT_DIR}/${name}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "backend/schema/${name} is not what generate.py writes; run backend/schema/generate.py")
  endif()
endforeach()

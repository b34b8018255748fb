# Included by CTest after the discovered tests of this folder are defined: the bench's tests against
# the test backend share it with the gateway's, so they take the same lock and label.
if(DEFINED tools_bench_tests_TESTS)
  set(backend "")
  foreach(test IN LISTS tools_bench_tests_TESTS)
    if(test MATCHES "^ParseDevBackendTest\\.")
      list(APPEND backend ${test})
    endif()
  endforeach()
  if(backend)
    set_tests_properties(${backend} PROPERTIES RESOURCE_LOCK testbackend LABELS testbackend)
  endif()
endif()

# Included by CTest after the discovered tests of this folder are defined.
if(DEFINED backend_gateway_tests_TESTS)
  set_tests_properties(${backend_gateway_tests_TESTS} PROPERTIES RESOURCE_LOCK testbackend)
endif()
if(DEFINED backend_gateway_parse_tests_TESTS)
  set_tests_properties(${backend_gateway_parse_tests_TESTS} PROPERTIES RESOURCE_LOCK parsebackend)
endif()

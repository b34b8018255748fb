# Included by CTest after the discovered tests of this folder are defined. The integration tests
# carry the label testbackend, as the test backend's own tests do: scripts/test names them when
# the backend is out of reach.
if(DEFINED backend_gateway_tests_TESTS)
  set(integration "")
  foreach(test IN LISTS backend_gateway_tests_TESTS)
    if(test MATCHES "^GatewayIntegrationTest\\.")
      list(APPEND integration ${test})
    endif()
  endforeach()
  set_tests_properties(${backend_gateway_tests_TESTS} PROPERTIES RESOURCE_LOCK testbackend)
  if(integration)
    set_tests_properties(${integration} PROPERTIES LABELS testbackend)
  endif()
endif()
if(DEFINED backend_gateway_parse_tests_TESTS)
  set_tests_properties(${backend_gateway_parse_tests_TESTS} PROPERTIES RESOURCE_LOCK parsebackend LABELS testbackend)
endif()

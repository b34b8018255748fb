# Included by CTest after the discovered tests of this folder are defined. The upload-road tests
# switch faults on the shared test backend, so they hold its lock as the gateway's tests do, and
# carry the label testbackend.
if(DEFINED media_sessionfiles_tests_TESTS)
  set(integration "")
  foreach(test IN LISTS media_sessionfiles_tests_TESTS)
    if(test MATCHES "^SessionUploadIntegrationTest\\.")
      list(APPEND integration ${test})
    endif()
  endforeach()
  if(integration)
    set_tests_properties(${integration} PROPERTIES RESOURCE_LOCK testbackend LABELS testbackend)
  endif()
endif()

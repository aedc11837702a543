# Pads FILE with zero bytes to exactly SIZE bytes; fails when it is larger.
file(SIZE "${FILE}" actual)
if(actual GREATER SIZE)
  message(FATAL_ERROR "${FILE} is ${actual} bytes and no longer fits its plain size of ${SIZE}; record a larger size in cmake/plain-sizes.cmake")
endif()
execute_process(COMMAND truncate -s ${SIZE} "${FILE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not pad ${FILE}")
endif()

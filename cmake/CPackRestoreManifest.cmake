# Puts back the install manifest that CPackManifest.cmake set aside.
set(CPACK_WYC_RESTORE TRUE)
include(${CMAKE_CURRENT_LIST_DIR}/CPackManifest.cmake)

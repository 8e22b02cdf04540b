# CPack installs the project into its staging directory, and that install
# rewrites the build directory's install_manifest.txt with the package's paths
# (/usr/...): `uninstall` would then remove the files of an installed Debian
# package. The manifest of the last real install is set aside before CPack
# installs (as the project's CPack configuration file) and put back once it has
# (as a pre-build script, run after the staging install).
set(manifest "${CPACK_WYC_MANIFEST}")
if(NOT CPACK_WYC_RESTORE)
  file(REMOVE "${manifest}.cpack" "${manifest}.cpack-none")
  if(EXISTS "${manifest}")
    file(RENAME "${manifest}" "${manifest}.cpack")
  else()
    file(TOUCH "${manifest}.cpack-none")
  endif()
elseif(EXISTS "${manifest}.cpack")
  file(RENAME "${manifest}.cpack" "${manifest}")
elseif(EXISTS "${manifest}.cpack-none")
  file(REMOVE "${manifest}" "${manifest}.cpack-none")
endif()

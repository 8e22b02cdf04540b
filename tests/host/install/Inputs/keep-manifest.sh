#!/bin/sh
# keep-manifest.sh BUILD COMMAND...: runs COMMAND, which installs from the
# build directory BUILD, and then puts back the install manifest that BUILD
# held before (or none), so that a test's install never replaces the record
# of a real one, which `uninstall` follows.
build=$1
shift
manifest=$build/install_manifest.txt
saved=$(mktemp) || exit 1
had=no
if [ -f "$manifest" ]; then
    cp "$manifest" "$saved" && had=yes
fi
"$@"
status=$?
if [ $had = yes ]; then
    cp "$saved" "$manifest"
else
    rm -f "$manifest"
fi
rm -f "$saved"
exit $status

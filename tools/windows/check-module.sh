#!/bin/sh
# Checks the Windows component as built: ZELShellExtension.dll exports
# exactly its four entry points by name, and it, the resource DLLs and the
# test host import only DLLs of Windows itself.
# usage: check-module.sh BIN_DIR
set -e
bin=${1:?usage: check-module.sh BIN_DIR}
objdump=x86_64-w64-mingw32-objdump
status=0

exports=$($objdump -p "$bin/ZELShellExtension.dll" |
  awk '/^\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^[ \t]*\[/{print $NF} t && /^$/{t=0}' | sort | tr '\n' ' ')
expected="DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer "
if [ "$exports" != "$expected" ]; then
  echo "check-module: ZELShellExtension.dll exports '$exports', expected '$expected'" >&2
  status=1
fi

# DLLs that every Windows installation has.
system="advapi32.dll bcrypt.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
rpcrt4.dll shell32.dll user32.dll winspool.drv"
for file in ZELShellExtension.dll ZELThumbnailWorker.exe ZELShellExtensionRes.dll TessaFormatsRes.dll host.exe; do
  for dll in $($objdump -p "$bin/$file" | awk '/DLL Name:/{print tolower($3)}'); do
    case " $(echo $system) " in
      *" $dll "*) ;;
      *) echo "check-module: $file imports $dll, which is not part of Windows" >&2; status=1 ;;
    esac
  done
done
for file in ZELShellExtensionRes.dll TessaFormatsRes.dll; do
  if $objdump -p "$bin/$file" | grep -q 'DLL Name:'; then
    echo "check-module: $file is not resource-only" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-module: exports and imports are as they should be"
exit $status

# Sourced by scripts/run.sh before qlnHost starts: the host creates its band object
# through COM, so the stand-in launch bar is registered in the run prefix. Its
# DllRegisterServer also writes the launch bar's server key and makes "langs\" beside it.
standin=$(dirname "$exe")/qln-standin.dll
if [ -f "$standin" ]; then
  wine regsvr32 /s "$(winepath -w "$standin")"
else
  echo "run: $standin is missing; qlnHost will have no band to host" >&2
fi

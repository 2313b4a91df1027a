# What the host benches share; sourced after bench_init.
#   bench_host_folder DIR [BUILD]
#                           a portable host in DIR (a folder of drive C:) beside the stand-in
#                           launch bar, with our bare window program; the host and launch
#                           bar from BUILD (a build folder, default this bench's)
#   bench_host_store FILE   the store they start from: two toolbars of the stand-in, docked
#                           top and bottom, auto-hide off

bench_host_folder() {
  local folder=$1 build=${2:-$bench_build} host
  host=$(bench_exe_in "$build" qlnHost)
  mkdir -p "$folder/profile"
  cp "$host" "$folder/qlnHost.exe"
  cp "$(dirname "$host")/qln-standin.dll" "$folder/qln.dll"
  cp "$(bench_exe bench_bare_windows)" "$folder/bench_bare_windows.exe"
  : >"$folder/portable"
}

bench_host_store() {
  local toolbar guid='<guid>{F1447D00-6982-43AF-A009-67051ACA4E3B}</guid><data>standin;buttons=4;clicks=0</data>'
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<qlnhost nextID="3"><toolbars>'
    for toolbar in 1 2; do
      printf '<toolbar id="%s" dockState="%s" autohide="0" taskbarmode="1" AlwaysOnTop="1">%s</toolbar>' \
        "$toolbar" "$toolbar" "$guid"
    done
    printf '</toolbars></qlnhost>'
  } >"$1"
}

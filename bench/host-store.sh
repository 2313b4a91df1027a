# The store the host benches start from: two toolbars of the stand-in launch bar, docked
# top and bottom, auto-hide off. Sourced; bench_host_store FILE writes it.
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

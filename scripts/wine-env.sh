# Wine session for running and testing the programs; source it from bash.
#   qln_wine_session ROOT   make ROOT's prefix (from a cached template), start its Xvfb
#                           (unless a display is given) and wineserver, export the variables
#   qln_wine_stop ROOT      end that session's wineserver and Xvfb
# ROOT holds: prefix/ (WINEPREFIX), home/ (HOME), screenshots/, display, xvfb.pid.

QLN_WINE_ENV_SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")

qln_wine_base_env() {
  # Proxies reach Wine and libcurl alike; the tests talk to loopback only.
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ftp_proxy FTP_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono/Gecko installer prompts; a crashing program must exit, not wait in the debugger.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${QLN_EXTRA_DLLOVERRIDES:+;$QLN_EXTRA_DLLOVERRIDES}"
}

qln_wine_template() {
  local key cache tmpl
  key=$( (cat "$QLN_WINE_ENV_SCRIPT"; wine --version; ls /usr/share/wine/fonts 2>/dev/null) | sha256sum | cut -c1-12)
  cache=${QLN_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qln-wine}
  tmpl=$cache/template-$key
  if [ -f "$tmpl/.complete" ]; then echo "$tmpl"; return 0; fi
  mkdir -p "$cache"
  local work
  work=$(mktemp -d "$cache/make.XXXXXX")
  (
    qln_wine_base_env
    export HOME=$work/home WINEPREFIX=$work/prefix
    mkdir -p "$HOME"
    unset DISPLAY
    wineboot -i >/dev/null 2>&1
    cat > "$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="Y"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    wine regedit /s "$(winepath -w "$work/settings.reg" 2>/dev/null)" >/dev/null 2>&1
    wineserver -w
    # This Wine looks for its own fonts (Tahoma for dialogs, Marlett for caption
    # buttons) only in the prefix; without them dialogs fall back to other faces.
    if [ -d /usr/share/wine/fonts ]; then
      cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    # Wine links Desktop, Documents... to $HOME; make them real folders so copies stand alone.
    find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l | while read -r l; do
      rm -f "$l"; mkdir -p "$l"
    done
  ) || { rm -rf "$work"; echo "wine-env: could not make the Wine prefix" >&2; return 1; }
  rm -rf "$tmpl"
  mv "$work" "$tmpl"
  touch "$tmpl/.complete"
  echo "$tmpl"
}

qln_wine_session() {
  local root=$1
  mkdir -p "$root"
  root=$(cd "$root" && pwd)
  qln_wine_base_env
  (
    flock 9
    if [ ! -d "$root/prefix" ]; then
      local tmpl
      tmpl=$(qln_wine_template) || exit 1
      rm -rf "$root/prefix.tmp"
      cp -a "$tmpl/prefix" "$root/prefix.tmp"
      mv "$root/prefix.tmp" "$root/prefix"
      mkdir -p "$root/home" "$root/screenshots"
    fi
    if [ -n "${QLN_DISPLAY:-}" ]; then
      echo "$QLN_DISPLAY" > "$root/display"
    elif [ ! -f "$root/xvfb.pid" ] || ! kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then
      local fdfile=$root/display.tmp
      rm -f "$fdfile"
      setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" 9>&- >/dev/null 2>&1 &
      echo $! > "$root/xvfb.pid"
      local i
      for i in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
      [ -s "$fdfile" ] || { echo "wine-env: Xvfb did not start" >&2; exit 1; }
      echo ":$(tr -d '\n' < "$fdfile")" > "$root/display"
      rm -f "$fdfile"
    fi
  ) 9>"$root/.lock" || return 1
  export WINEPREFIX=$root/prefix HOME=$root/home DISPLAY=$(cat "$root/display")
  export QLN_SCREENSHOT_DIR=$root/screenshots
  # One persistent wineserver for the whole run: starting one per process costs seconds.
  wineserver -p >/dev/null 2>&1 || true
}

qln_wine_stop() {
  local root=$1
  [ -d "$root" ] || return 0
  root=$(cd "$root" && pwd)
  if [ -d "$root/prefix" ]; then
    WINEPREFIX=$root/prefix wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -f "$root/xvfb.pid" ]; then
    kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
    rm -f "$root/xvfb.pid"
  fi
}

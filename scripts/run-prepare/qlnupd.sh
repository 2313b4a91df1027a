# Sourced by scripts/run.sh before qlnupd starts: the components manager runs against the
# stand-in download server over HTTPS, with the fake setup and the fake msiexec standing in
# for the components' setups, as in its tests.
#  - The stand-in serves a catalogue (build/run-wine/standin/root/install/update.xml): an
#    update of the installed launch bar, its beta, and a group of two plugins, one set up
#    by a setup program and one by a package. Its test authority is trusted in the prefix
#    and "qlnupd-server.ini" beside the program points at it (the program takes its server
#    from nowhere else).
#  - The program runs from "C:\Program Files\Quillon" in the prefix, where the launch bar
#    is recorded as installed (version 1.0) with the fake setup as its uninstaller.
#  - The fake msiexec and the fake schtasks replace the prefix's own; the fakes log their
#    command lines into build/run-wine/fake-runs.log, the fake schtasks keeps its tasks in
#    build/run-wine/fake-tasks.txt.
#  - The fake setup records each component it installs under the component's own GUID,
#    with the catalogue's name and version and an uninstall command that runs its copy as
#    the component's uninstaller (build/run-wine/fake-components.ini says which); the
#    Weather plugin's command is stored unquoted, as some setups store theirs.
#  QLN_RUN_PORTABLE=1 runs it portable from "C:\Quillon portable" instead, beside the
#    toolbar host (with the stand-in launch bar), which is started first with one toolbar:
#    an install or uninstall asks it to exit and starts it again. The launch bar is recorded
#    in "common\installed.xml" with the folder "/", which an uninstall never deletes.
#  QLN_RUN_KEEP_STANDIN=1 leaves the stand-in running after the program ends.
tests_dir=$(dirname "$exe")/tests
for tool in qlnupd_fake_setup qlnupd_fake_msiexec qlnupd_standin_trust; do
  [ -f "$tests_dir/$tool.exe" ] || { echo "run: $tests_dir/$tool.exe is missing" >&2; exit 1; }
done
standin_script=$here/qlnUtils/qlnupd/standin-download-server/server.py
standin_state=$root/standin
python3 "$standin_script" stop --state "$standin_state" >/dev/null 2>&1 || true
python3 - "$standin_state/root" "$tests_dir/qlnupd_fake_setup.exe" <<'PY'
import os, shutil, struct, sys, zipfile, zlib
root, fake = sys.argv[1], sys.argv[2]
install = os.path.join(root, "install")
shutil.rmtree(root, ignore_errors=True)
os.makedirs(os.path.join(install, "icons"))
os.makedirs(os.path.join(root, "setups"))

def png(path, rgb):
    # A 16x16 square of one colour with a lighter frame.
    rows = b""
    for y in range(16):
        row = b"\0"
        for x in range(16):
            edge = x in (0, 15) or y in (0, 15)
            row += bytes(min(255, c + 90) if edge else c for c in rgb) + b"\xff"
        rows += row
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

png(os.path.join(install, "icons", "launchbar.png"), (40, 90, 170))
png(os.path.join(install, "icons", "plugins.png"), (150, 110, 30))
png(os.path.join(install, "icons", "weather.png"), (30, 140, 60))
png(os.path.join(install, "icons", "clock.png"), (150, 40, 40))
shutil.copy(fake, os.path.join(root, "setups", "launchbar-setup.exe"))
shutil.copy(fake, os.path.join(root, "setups", "weather-setup.exe"))
with open(os.path.join(root, "setups", "clock.msi"), "wb") as f:
    f.write(b"stand-in package\n" * 64)
# The portable forms: zip archives unpacked below the program folder.
def package(name, files):
    path = os.path.join(root, "setups", name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, text in files.items():
            z.writestr(entry, text)
    return f'portable="/setups/{name}" size_portable="{os.path.getsize(path)}"'
bar_zip = package("launchbar.zip", {"launchbar-2.0.txt": "The launch bar, version 2.0.\r\n"})
weather_zip = package("weather.zip", {"weather.txt": "Weather plugin 1.2\r\n"})
clock_zip = package("clock.zip", {"clock.txt": "Clock plugin 3.0.1\r\n"})
size = os.path.getsize(fake)
msi = os.path.getsize(os.path.join(root, "setups", "clock.msi"))
bar, group = "{6A0C1D2E-0001-4000-8000-00000000B001}", "{6A0C1D2E-0002-4000-8000-00000000B002}"
weather, clock = "{6A0C1D2E-0003-4000-8000-00000000B003}", "{6A0C1D2E-0004-4000-8000-00000000B004}"
items = [
    f'<item GUID="{bar}" name="Quillon launch bar" version="2.0" setup="/setups/launchbar-setup.exe" size="{size}" '
    f'{bar_zip} destination="/" picture="launchbar.png" homepage="https://127.0.0.1/"/>',
    f'<item GUID="{bar}" name="Quillon launch bar (beta)" version="2.1" isBeta="1" '
    f'setup="/setups/launchbar-setup.exe" size="{size}" {bar_zip} destination="/" picture="launchbar.png"/>',
    f'<item GUID="{group}" name="Plugins" isGroup="1" picture="plugins.png"/>',
    f'<item GUID="{weather}" parentGUID="{group}" name="Weather plugin" version="1.2" '
    f'setup="/setups/weather-setup.exe" size="{size}" {weather_zip} destination="plugins/weather" '
    f'picture="weather.png"/>',
    f'<item GUID="{clock}" parentGUID="{group}" name="Clock plugin" version="3.0.1" setup="/setups/clock.msi" '
    f'size="{msi}" {clock_zip} destination="plugins/clock" picture="clock.png"/>',
]
with open(os.path.join(install, "update.xml"), "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<qlnupdate>\n  ' + "\n  ".join(items) + "\n</qlnupdate>\n")
PY
python3 "$standin_script" start --state "$standin_state" --lifetime 86400
https_port=$(sed -n 's/^https=//p' "$standin_state/ports.ini")
server=https://127.0.0.1:$https_port
wine "$tests_dir/qlnupd_standin_trust.exe" add "$(winepath -w "$standin_state/ca.der")"

# The fakes: msiexec and schtasks from the system folder (native, since Wine prefers its own).
system32=$WINEPREFIX/drive_c/windows/system32
for tool in msiexec schtasks; do
  [ -f "$system32/$tool.exe.wine" ] || cp "$system32/$tool.exe" "$system32/$tool.exe.wine"
  cp "$tests_dir/qlnupd_fake_$tool.exe" "$system32/$tool.exe"
done
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;msiexec.exe=n;schtasks.exe=n"
export QLNUPD_FAKE_LOG=$(winepath -w "$root/fake-runs.log")
export QLNUPD_FAKE_TASKS=$(winepath -w "$root/fake-tasks.txt")
# What each setup of the catalogue installs: its component's record and uninstaller.
printf '%s\r\n' \
  '[launchbar-setup.exe]' 'GUID={6A0C1D2E-0001-4000-8000-00000000B001}' 'Name=Quillon launch bar' \
  'Version=2.0.0.0' 'Uninstaller=C:\Program Files\Quillon\uninst\uninstall.exe' \
  '[weather-setup.exe]' 'GUID={6A0C1D2E-0003-4000-8000-00000000B003}' 'Name=Weather plugin' \
  'Version=1.2.0.0' 'Uninstaller=C:\Program Files\Quillon\plugins\weather\uninstall.exe' 'Quoted=0' \
  '[clock.msi]' 'GUID={6A0C1D2E-0004-4000-8000-00000000B004}' 'Name=Clock plugin' 'Version=3.0.1.0' \
  > "$root/fake-components.ini"
export QLNUPD_FAKE_COMPONENTS=$(winepath -w "$root/fake-components.ini")
unset QLNUPD_SERVER

qln_run_cleanup() {
  [ "${QLN_RUN_KEEP_STANDIN:-0}" = 1 ] || python3 "$standin_script" stop --state "$standin_state" >/dev/null 2>&1 || true
}
echo "run: stand-in download server at $server (catalogue: $standin_state/root/install/update.xml)"
echo "run: fake setups log to $root/fake-runs.log"

if [ "${QLN_RUN_PORTABLE:-0}" = 1 ]; then
  program_dir=$WINEPREFIX/drive_c/Quillon\ portable
  host_dir=$(dirname "$exe")/../qlnHost
  mkdir -p "$program_dir/profile" "$program_dir/common"
  : > "$program_dir/portable"
  cp "$exe" "$program_dir/qlnupd.exe"
  cp "$host_dir/qlnHost.exe" "$program_dir/qlnHost.exe"
  cp "$host_dir/qln-standin.dll" "$program_dir/qln.dll"
  printf '[Server]\r\nAddress=%s\r\n' "$server" > "$program_dir/qlnupd-server.ini"
  # One toolbar at the top, so the host starts without asking for a new one's properties.
  [ -f "$program_dir/profile/standalone.xml" ] || printf '%s' '<?xml version="1.0" encoding="UTF-8"?>
<qlnhost nextID="2"><toolbars><toolbar id="1" dockState="1" left="0"><guid>{F1447D00-6982-43AF-A009-67051ACA4E3B}</guid><data>standin;buttons=4;clicks=0</data></toolbar></toolbars></qlnhost>' > "$program_dir/profile/standalone.xml"
  [ -f "$program_dir/common/installed.xml" ] || printf '%s' '<?xml version="1.0" encoding="UTF-8"?>
<qlncomponents><component id="{6A0C1D2E-0001-4000-8000-00000000B001}" name="Quillon launch bar" version="1.0" folder="/" icon="launchbar.png"/></qlncomponents>' > "$program_dir/common/installed.xml"
  echo "run: portable in $program_dir, its toolbar host started first"
  wine "$program_dir/qlnHost.exe" &
  sleep 2
  exe=$program_dir/qlnupd.exe
  return 0
fi

# Installed: the launch bar recorded in the registry with the fake setup as its uninstaller.
program_dir=$WINEPREFIX/drive_c/Program\ Files/Quillon
mkdir -p "$program_dir/uninst"
cp "$exe" "$program_dir/qlnupd.exe"
cp "$tests_dir/qlnupd_fake_setup.exe" "$program_dir/uninst/uninstall.exe"
printf '[Server]\r\nAddress=%s\r\n' "$server" > "$program_dir/qlnupd-server.ini"
cat > "$root/installed.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Halvorn\Quillon\Uninstall\{6A0C1D2E-0001-4000-8000-00000000B001}]
"DisplayName"="Quillon launch bar"
"UninstallGUID"="{6A0C1D2E-0001-4000-8000-00000000B001}"
"Version"="1.0.0.0"
"UninstallString"="\"C:\\Program Files\\Quillon\\uninst\\uninstall.exe\" /uninstall"
REG
# Only when the launch bar is not recorded yet: an install or uninstall of an earlier run stays.
if ! wine reg query 'HKLM\Software\Halvorn\Quillon\Uninstall' >/dev/null 2>&1; then
  wine regedit /s "$(winepath -w "$root/installed.reg")"
fi
exe=$program_dir/qlnupd.exe

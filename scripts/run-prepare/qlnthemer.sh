# Sourced by scripts/run.sh before qlnthemer starts: the stand-in launch bar is registered
# (its server key tells the installer where the language folders are) and a sample skin
# package is put in "C:\Skin samples", which becomes the current folder, so the file
# chooser opens beside it. The package holds a launch-bar skin and the host's "Slate".
standin=$(dirname "$exe")/../qlnHost/qln-standin.dll
[ -f "$standin" ] || standin=$(find "$build" -name qln-standin.dll -not -path '*/wine/*' | head -n 1)
if [ -n "$standin" ] && [ -f "$standin" ]; then
  wine regsvr32 /s "$(winepath -w "$standin")"
fi
samples=$WINEPREFIX/drive_c/Skin\ samples
mkdir -p "$samples"
python3 - "$here/qlnUtils/qlnHost/res/sample-skin" "$samples/sample-skins.zip" <<'PY'
import os, sys, zipfile
host, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Aurora/qlnskin.ini", "[general]\r\nSkinName=Aurora\r\n")
    z.writestr("Aurora/readme.txt", "A sample launch-bar skin.\r\n")
    for name in sorted(os.listdir(host)):
        if not name.endswith(".py"):
            z.write(os.path.join(host, name), "Slate/" + name)
PY
cd "$samples"
echo "run: sample package: C:\\Skin samples\\sample-skins.zip"

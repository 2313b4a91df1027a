#!/usr/bin/env bash
# Writes small sample pictures of every accepted format and layout into DIR, as the
# fuzzer's starting corpus: the image test fixtures plus ImageMagick's variants.
#
#   fuzz/make-seeds.sh DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: make-seeds.sh DIR}
mkdir -p "$dir"
cp "$root"/common/tests/data/*.{png,bmp,gif,ico} "$dir/"
rm -f "$dir/huge.png"

cd "$dir"
src=(-size 13x9 gradient:red-blue -fill '#80ff0080' -draw 'circle 6,4 6,1')
alpha=(-size 13x9 xc:none -fill '#c03080a0' -draw 'circle 6,4 6,1')
convert "${src[@]}" -quality 80 seed-baseline.jpg
convert "${src[@]}" -interlace Plane seed-progressive.jpg
convert "${src[@]}" -colorspace Gray seed-grey.jpg
convert "${src[@]}" -colors 2 -type Palette BMP3:seed-1bit.bmp
convert "${src[@]}" -colors 16 -type Palette BMP3:seed-4bit.bmp
convert "${src[@]}" -colors 200 -type Palette -compress RLE BMP3:seed-rle8.bmp
convert "${alpha[@]}" -define bmp3:alpha=true BMP3:seed-32bit.bmp
# 4-bit run-length and 16-bit bit-field BMPs: ImageMagick writes neither.
python3 - <<'PY'
import struct
palette = b"".join(bytes((i * 16, 255 - i * 16, 128, 0)) for i in range(16))
rows = [bytes([6, 0x12, 0, 3, 0x34, 0x50, 0, 0]), bytes([0, 2, 1, 1, 4, 0x77, 0, 1])]
pixels = b"".join(rows)
info = struct.pack("<IiiHHIIiiII", 40, 6, 3, 1, 4, 2, len(pixels), 0, 0, 16, 0)
offset = 14 + len(info) + len(palette)
open("seed-rle4.bmp", "wb").write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
                                  + info + palette + pixels)
masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
pixels = b"".join(struct.pack("<HHH", 0xF800 >> y, 0x07E0, 0x001F << y) + bytes(2) for y in range(3))
info = struct.pack("<IiiHHIIiiII", 40, 3, -3, 1, 16, 3, len(pixels), 0, 0, 0, 0)
offset = 14 + len(info) + len(masks)
open("seed-16bit.bmp", "wb").write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
                                   + info + masks + pixels)
PY
convert "${src[@]}" -interlace GIF seed-interlaced.gif
convert -delay 10 "${src[@]}" "${alpha[@]}" -loop 0 seed-animated.gif
convert "${src[@]}" -colors 16 seed-palette.ico
convert "${alpha[@]}" seed-alpha.ico
convert -size 300x260 gradient:red-blue -resize 256x256! -define icon:auto-resize=256,16 seed-png-entry.ico
# Metadata the decoder parses: Exif (with a sub-directory), IPTC, a comment and an ICC
# profile in a JPEG; text, compressed text and a profile in a PNG.
python3 - <<'PY'
import struct, zlib
def ifd(entries, next_offset=0):
    return struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", next_offset)
def tag(number, kind, count, value):
    return struct.pack("<HHI", number, kind, count) + value
# TIFF header at 0, first directory at 8 (3 entries), Exif directory at 50, data at 80.
exif = b"II*\0" + struct.pack("<I", 8)
exif += ifd([tag(0x0112, 3, 1, struct.pack("<HH", 6, 0)),
             tag(0x010F, 2, 8, struct.pack("<I", 80)),
             tag(0x8769, 4, 1, struct.pack("<I", 50))])
exif += ifd([tag(0x9003, 2, 20, struct.pack("<I", 88)), tag(0xA002, 4, 1, struct.pack("<I", 13))])
exif += b"\0" * (80 - len(exif)) + b"Quillon\0" + b"2026:01:02 03:04:05\0"
iptc = b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + struct.pack(">I", 12) + b"\x1c\x02\x78\0\x07caption\0"
icc = b"ICC_PROFILE\0\x01\x01" + struct.pack(">I", 132) + b"\0" * 128
def segment(marker, body):
    return b"\xFF" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
jpeg = open("seed-baseline.jpg", "rb").read()
open("seed-metadata.jpg", "wb").write(jpeg[:2] + segment(0xE1, b"Exif\0\0" + exif) + segment(0xED, iptc)
                                     + segment(0xE2, icc) + segment(0xFE, b"a comment") + jpeg[2:])
png = open("half.png", "rb").read()
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
extra = (chunk(b"tEXt", b"Title\0Quillon") + chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"text" * 20))
         + chunk(b"iTXt", b"Author\0\0\0en\0\0someone")
         + chunk(b"iCCP", b"icc\0\0" + zlib.compress(bytes(132))))
open("seed-metadata.png", "wb").write(png[:33] + extra + png[33:])
PY
convert "${src[@]}" -interlace PNG seed-interlaced.png
convert "${src[@]}" -depth 16 seed-16bit.png
convert "${src[@]}" -colorspace Gray -depth 4 seed-grey.png
ls | wc -l

#!/usr/bin/env bash
# Writes the picture fixtures of the Windows tests into the given folder with ImageMagick:
# one pattern of four 16 x 16 quadrants (red, green; blue, white) in every type ImageMagick
# writes and in the depths our own decoders read, a black-and-white pattern for the
# one-bit types.
set -euo pipefail

out=${1:?usage: make_picture_fixtures.sh FOLDER}
mkdir -p "$out"
cd "$out"

convert -size 16x16 xc:red xc:lime +append \( -size 16x16 xc:blue xc:white +append \) -append pattern.png
convert -size 16x16 xc:black xc:white +append \( -size 16x16 xc:black xc:white +append \) -append bilevel.png

for type in bmp gif jpg mng jng ico tif; do convert pattern.png "pattern.$type"; done
# ImageMagick 6 stores a TGA's top row first whatever origin the header names; flipped
# first, the files that name the bottom-left origin store the bottom row first, as the
# format has it.
convert pattern.png -flip -type Palette pattern-mapped.tga
convert pattern.png -flip -type TrueColor pattern-24.tga
convert pattern.png -flip -type TrueColorAlpha pattern-32.tga
convert pattern.png -flip -type TrueColor -compress RLE pattern-rle.tga
convert pattern.png -type TrueColor -compress RLE -orient TopLeft pattern-rle-top.tga
convert pattern.png -type TrueColor pattern-24.pcx
convert pattern.png -type TrueColorAlpha pattern-32.pcx
convert pattern.png -type Palette pattern-8.pcx
convert bilevel.png -type Bilevel bilevel.wbmp

# The JPEG decoder's colour paths: progressive, CMYK (Adobe's inverted inks), grey.
convert pattern.png -interlace JPEG pattern-progressive.jpg
convert pattern.png -colorspace CMYK pattern-cmyk.jpg
convert bilevel.png -colorspace Gray bilevel-grey.jpg

# 512 x 512 of 64 x 64 blocks, block (column, row) in red 32 * column + 16, green
# 32 * row + 16, blue 224 on the light squares of a chessboard and 32 on the dark ones:
# the decodes for a frame compare each block's middle.
{
  echo "P3 8 8 255"
  for row in 0 1 2 3 4 5 6 7; do
    for column in 0 1 2 3 4 5 6 7; do
      echo "$((32 * column + 16)) $((32 * row + 16)) $(((column + row) % 2 ? 32 : 224))"
    done
  done
} >blocks.ppm
convert blocks.ppm -scale 6400% -quality 95 blocks.jpg
for type in png bmp gif tif; do convert blocks.ppm -scale 6400% "blocks.$type"; done

# 48 x 32 quadrants (red, green; blue, white) tagged with EXIF orientation 6, "turn 90
# degrees clockwise to view". ImageMagick 6 writes the tag only into an EXIF segment that
# the picture already has, so the segment (big-endian TIFF, IFD0 with the one tag) is put
# in after the start-of-image marker.
convert -size 24x16 xc:red xc:lime +append \( -size 24x16 xc:blue xc:white +append \) -append wide.png
convert wide.png -quality 95 wide.jpg
{
  head -c 2 wide.jpg
  printf '\xff\xe1\x00\x22Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0'
  tail -c +3 wide.jpg
} >wide-orientation-6.jpg
orientation=$(identify -format '%[orientation]' wide-orientation-6.jpg)
[[ $orientation == RightTop ]] || {
  echo "wide-orientation-6.jpg: orientation $orientation, not RightTop" >&2
  exit 1
}

touch complete

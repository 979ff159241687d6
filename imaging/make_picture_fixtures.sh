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

touch complete

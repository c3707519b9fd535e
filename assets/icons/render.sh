#!/usr/bin/env bash
# Renders the product logo and the icons made from it out of logo.svg:
#   logo-512.png   the logo the pages show (512 x 512)
#   tray-1024.png  the tray icon (1024 x 1024)
#   window-32.png  the window icon (32 x 32)
#   32x32.png, 128x128.png, 128x128@2x.png  the installed program's icons
# Needs rsvg-convert (Debian: librsvg2-bin) and ImageMagick's convert (Debian: imagemagick).
set -euo pipefail
cd "$(dirname "$0")"
render() { # size output
  rsvg-convert --width "$1" --height "$1" --format png logo.svg |
    /usr/bin/convert - -strip -define png:color-type=6 -define png:bit-depth=8 "PNG32:$2"
}
render 512 logo-512.png
render 1024 tray-1024.png
render 32 window-32.png
render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png

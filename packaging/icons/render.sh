#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from quillet.svg; run it after changing the
# drawing and commit the PNGs (needs rsvg-convert from Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quillet.svg -o "quillet-$size.png"
done

#!/bin/bash
# Installs the offline player's desktop entry and the MIME types of its event
# images (".p4i", ".h4i": "NVR Event Notification Image") for the current user,
# so a file manager opens them with the built player. Nothing is written by
# the player itself at run time.
#   bash scripts/install-player-file-types.sh [path of the Ombrel program]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-${BUILD_DIR:-$here/build}/bin/Ombrel}"
[ -x "$program" ] || { echo "no player program at $program (build first)" >&2; exit 1; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
data="${XDG_DATA_HOME:-$HOME/.local/share}"

# RegisterFileType <MIME package> <desktop entry>: the types with their
# description and patterns, the entry that opens them with this build's
# program (its path quoted for the Exec key), and the program's icon that
# both name ("ombrel"), big and small.
RegisterFileType() {
  mkdir -p "$data/mime/packages" "$data/applications"
  for size in 16 32; do
    mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
    cp "$here/player/packaging/skin/program-$size.png" "$data/icons/hicolor/${size}x${size}/apps/ombrel.png"
  done
  cp "$1" "$data/mime/packages/$(basename "$1")"
  sed "s|^Exec=Ombrel |Exec=\"$program\" |" "$2" > "$data/applications/$(basename "$2")"
  if command -v update-mime-database >/dev/null; then update-mime-database "$data/mime"; fi
  if command -v update-desktop-database >/dev/null; then update-desktop-database "$data/applications"; fi
  echo "installed: $data/applications/$(basename "$2"), $data/mime/packages/$(basename "$1")"
}

RegisterFileType "$here/player/packaging/ombrel-event-images.xml" "$here/player/packaging/ombrel.desktop"

#!/usr/bin/env bash
# Builds if needed and starts Brindlecap. Without a display it runs the
# program under Xvfb, saves a screenshot of the main window and prints its path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BC_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh" "$build_dir"
program="$build_dir/bin/brindlecap"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    exec "$program" "$@"
fi
shot="${BC_SCREENSHOT:-${TMPDIR:-/tmp}/brindlecap-screenshot.png}"
echo "No display found: running Brindlecap under Xvfb and saving a screenshot."
xvfb-run -a -s "-screen 0 1280x800x24" "$program" --screenshot "$shot" "$@"
echo "Screenshot of the main window: $shot"

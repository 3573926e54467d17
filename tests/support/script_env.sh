# Sourced by the test scripts that run the program: a folder of their own that goes when they
# end, the settings, home and temporary files inside it, no display, and fail().
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work TMPDIR=$work
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "FAIL: $*" >&2; exit 1; }

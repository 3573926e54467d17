# Sourced by the comparison scripts: the programs compared, the number of runs and a work
# folder that goes when the script ends, with first-run preferences, never the user's own.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillet=${QUILLET:-$root/build/bin/quillet}
base=${QUILLET_BASE:-}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

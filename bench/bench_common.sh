# Sourced by the comparison scripts: the programs compared, the number of runs and a work
# folder that goes when the script ends, with first-run preferences, never the user's own.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillet=${QUILLET:-$root/build/bin/quillet}
base=${QUILLET_BASE:-}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

# seconds COMMAND...: the wall time of one run and its CPU time (user and system), output
# thrown away; the CPU time is the figure for one core whatever else the machine runs.
seconds() {
    python3 -c '
import resource, subprocess, sys, time
def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
before = cpu()
start = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
wall = time.perf_counter() - start
print(f"{wall:.6f} {cpu() - before:.6f}")' "$@"
}

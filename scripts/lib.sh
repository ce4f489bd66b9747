# Shared by scripts/run, scripts/test and scripts/bench.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ensure_packages() {
  local missing=() pkg
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$ROOT/scripts/packages.txt"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing missing packages: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
  fi
  # fontconfig builds its caches when it is set up, but font packages set up
  # after it (xfonts-base, fonts-urw-base35) then rewrite fonts.dir in their
  # folders, which makes those caches stale: every Qt program would scan the
  # fonts again at its start, until one may write the system cache. Brought up
  # to date here once; it costs a few milliseconds when nothing changed.
  if [[ ${#missing[@]} -gt 0 || $(id -u) -eq 0 ]] || font_caches_stale; then
    "${sudo[@]}" fc-cache -s || echo "Could not bring the font caches up to date: each program start scans the fonts" >&2
  fi
}

# True when a system font folder is newer than its fontconfig cache (or has none).
font_caches_stale() {
  local dir hash caches
  while IFS= read -r dir; do
    hash=$(printf '%s' "$dir" | md5sum | cut -c1-32)
    caches=(/var/cache/fontconfig/"$hash"-*.cache-*)
    [[ -e ${caches[0]} && ! $dir -nt ${caches[0]} ]] || return 0
  done < <(find /usr/share/fonts /usr/local/share/fonts -type d 2>/dev/null)
  return 1
}

# QUILLMAR_JOBS caps the build and test parallelism (several trees building at once).
jobs() { echo "${QUILLMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are not installed yet, then the Node test tools of
# tools/node/. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$here/packages.txt"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
# npm ships inside some builds of the nodejs package; Debian's own nodejs needs the npm package beside it.
if ! command -v npm >/dev/null 2>&1 && [[ " ${missing[*]} " != *" npm "* ]]; then missing+=(npm); fi
if ((${#missing[@]} > 0)); then
  echo "bootstrap: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
# Node test tools (the glTF validator), pinned by tools/node/package-lock.json, into tools/node/node_modules.
node_dir="$here/node"
stamp="$node_dir/node_modules/.package-lock.json"
if [[ ! -f "$stamp" || "$node_dir/package-lock.json" -nt "$stamp" ]]; then
  echo "bootstrap: installing the Node test tools"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

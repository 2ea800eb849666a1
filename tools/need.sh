# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Sourced by the scripts here: `need PACKAGE...` installs the Debian packages
# that are not installed yet, as root or with sudo; `as_root COMMAND...` runs
# a command so. What apt says goes to standard error, so that a script whose
# standard output carries a value keeps it clean. With KORVANE_INSTALL=no
# nothing is installed: `need` names what is missing and fails.
as_root() {
  if [ "$(id -u)" = 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "$(basename "$0"): '$*' needs root: run this as root, or install sudo" >&2
    return 1
  fi
}

need() {  # [--no-recommends] PACKAGE...
  local missing=() package options=()
  if [ "${1:-}" = --no-recommends ]; then
    options=(--no-install-recommends)
    shift
  fi
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "${KORVANE_INSTALL:-yes}" = no ]; then
    echo "$(basename "$0"): missing Debian packages: ${missing[*]} (KORVANE_INSTALL=yes installs them)" >&2
    return 1
  fi
  echo "$(basename "$0"): installing ${missing[*]}" >&2
  as_root apt-get update >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${options[@]}" "${missing[@]}" >&2
}

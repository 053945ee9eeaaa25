#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing, so a second run costs one dpkg query.
ZUV_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libgl-dev libgl1-mesa-dri libopenal-dev
  zlib1g-dev libpng-dev libjpeg-dev libtiff-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  graphviz  # the scene tests read the graph-description output back with dot
)

# Installs those of the named packages that are missing.
zuv_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

zuv_ensure_packages() {
  zuv_install_missing "${ZUV_PACKAGES[@]}"
}

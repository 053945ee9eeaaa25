#!/usr/bin/env bash
# The tools of the fuzz build (fuzz.sh) on top of scripts/deps.sh: clang and
# its runtime libraries, which hold libFuzzer. test.sh does not install them.
ZUV_FUZZ_PACKAGES=(clang libclang-rt-dev)

zuv_ensure_fuzz_packages() {
  zuv_install_missing "${ZUV_FUZZ_PACKAGES[@]}"
}

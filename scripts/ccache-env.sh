# Sourced by the build scripts: CMake options that put ccache in front of the
# compilers, so a clean clone on a machine that has built the project before
# compiles only what changed. The cache is keyed on each file's preprocessed
# text and the compiler's options, so it can never hand back a stale object.
# Paths under the source root are made relative, so clones at different paths
# share the cache.
tvx_launcher=()
if command -v ccache >/dev/null 2>&1 && [ "${TVX_NO_CCACHE:-}" = "" ]; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # Three builds (normal, sanitizers, fuzz) need room: the default 5 GB evicts.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
  tvx_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

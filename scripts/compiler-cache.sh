# Settings of the compiler cache for the build scripts, sourced from the checkout's root.
# The precompiled headers keep ccache from caching unless it may overlook their defines and times.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Clones in other folders share the compiler cache: paths in the checkout count from its root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# A compile the cache has not seen is compiled once: its key comes from the dependency list the
# compiler writes, not from a run of the preprocessor before it (a third of a cold compile here).
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
# The sanitized builds carry line tables (-g1), for which the cache would count the build folder
# too: it is left out, so that a clone in another folder hits what another clone compiled (the
# line tables then name that clone's build folder; the file names in them count from the checkout).
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The cache of a machine serves the Release and the sanitized builds of every clone; ccache's
# default of 5 GB would drop what a new clone could hit: without a size of the user's, 20 GB.
if [ -z "${CCACHE_MAXSIZE:-}" ] && command -v ccache >/dev/null &&
  ccache --show-config 2>/dev/null | grep -q '^(default) max_size '; then
  export CCACHE_MAXSIZE=20G
fi

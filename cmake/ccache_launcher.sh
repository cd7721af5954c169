#!/usr/bin/env bash
# Runs one compile through ccache so that a fresh clone in another folder reuses the objects built here.
# ccache hashes paths under the clone relative to it and leaves the build folder out of the hash. A unity batch
# names its sources by absolute path inside its text, which ccache hashes as it is; the batch is compiled from a
# copy that names them relative to its own folder, the same text in every clone. A generated source is named
# through the build folder, where the compile runs, so that the path the compiler reports as a dependency is
# the one the build tool knows as its generator's output (through the clone's root it would be another file to
# it, checked before it is regenerated, and the batch would keep the old code for one build).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
build="$(pwd -P)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
args=("$@")
for i in "${!args[@]}"; do
  batch=${args[i]}
  [[ $batch == */Unity/unity_*.cxx && -f $batch ]] || continue
  folder="$(cd "$(dirname "$batch")" && pwd -P)"
  up="$(realpath --relative-to="$folder" "$root")"
  up_build="$(realpath --relative-to="$folder" "$build")"
  copy="${batch%.cxx}.relocatable.cxx"
  sed -e "s|^#include \"$build/|#include \"$up_build/|" -e "s|^#include \"$root/|#include \"$up/|" "$batch" >"$copy.$$" &&
    mv -f "$copy.$$" "$copy"
  args[i]=$copy
done
exec ccache "${args[@]}"

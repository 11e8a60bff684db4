#!/usr/bin/env bash
# Builds the codec libraries the programs load: Debian's own FFmpeg source, of
# the version installed, configured with only the codecs the programs use
# (H.264, MPEG-4 and JPEG pictures, AAC, MPEG audio and GSM sound, JPEG
# snapshots and GSM talkback), and puts them into <build>/bin/decoders.
#
# Debian's libavcodec is built with every codec Debian ships, and loading it
# loads some sixty libraries more (AV1, HEVC and VP9 encoders, SVG drawing
# and their own dependencies): about 12 MB of every program's memory, and
# their start-up, for codecs no recorder sends. The libraries built here
# keep Debian's names and interface (same version, same sonames), so the
# programs, built against Debian's headers, take them in its place: the
# programs and their libraries look in bin/decoders first. A program or test
# that links FFmpeg itself (the tools, the tests' clip makers, the
# benchmarks' bare sides) loads Debian's full libraries as before.
#
# Without network or source packages the programs simply use Debian's
# libraries: this script then warns and ends without error.
#
#   bash scripts/build-decoders.sh [build folder]
#   CADDOW_DECODERS_CACHE   where sources and built libraries are kept
#                           (default: .cache/decoders in the tree)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${BUILD_DIR:-$root/build}}"
cache="${CADDOW_DECODERS_CACHE:-$root/.cache/decoders}"
target="$build/bin/decoders"

say() { echo "build-decoders: $*" >&2; }
fallback() {
  say "$* -- the programs use Debian's FFmpeg libraries"
  rm -rf "$target" "$target.new"
  exit 0
}

version="$(dpkg-query -W -f='${source:Version}' libavcodec-dev 2>/dev/null || true)"
[ -n "$version" ] || fallback "libavcodec-dev is not installed"
# The folder's name: the version without its epoch, and safe as a path.
tag="$(printf '%s' "${version#*:}" | tr -c 'A-Za-z0-9.+~-' '_')"
made="$cache/$tag"

# The sonames the programs were linked against, which the built ones must carry.
sonames=()
for lib in libavcodec libavutil libswscale; do
  so="$(readlink -f "$(ldconfig -p | awk -v l="$lib.so." '$1 ~ "^"l {print $NF; exit}')" 2>/dev/null || true)"
  [ -n "$so" ] || fallback "no $lib in the system's libraries"
  sonames+=("$(objdump -p "$so" | awk '$1 == "SONAME" {print $2}')")
done

install_built() {
  rm -rf "$target.new"
  mkdir -p "$target.new"
  for soname in "${sonames[@]}"; do
    [ -e "$made/lib/$soname" ] || fallback "the built libraries lack $soname"
    cp -a "$made/lib/$soname" "$(readlink -f "$made/lib/$soname")" "$target.new/"
  done
  rm -rf "$target"
  mv "$target.new" "$target"
}

mkdir -p "$cache"
# One build at a time: build folders made side by side share the cache.
exec 9> "$cache/.lock"
flock 9
if [ -f "$made/done" ]; then
  install_built
  exit 0
fi

command -v nasm >/dev/null || fallback "nasm is not installed"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The source comes through apt from the deb-src twins of the system's own
# package sources, kept in a folder of ours: the system's lists stay as they are.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list > "$apt_dir/parts/system.list"
fi
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# As root apt would hand the download to its own user, who cannot write here.
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o "APT::Sandbox::User=root")
say "fetching Debian's source of FFmpeg $version"
# A source without source packages only warns here: the fetch below judges.
apt-get "${apt_opts[@]}" update -qq > "$work/apt.log" 2>&1 || say "apt: $(tail -1 "$work/apt.log")"
# The installed version's source, else the newest the archive keeps (a
# security update replaces the old one there): the sonames checked below keep
# the interface the programs were built against.
if ! (cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only "ffmpeg=$version") > "$work/apt.log" 2>&1; then
  say "no source of ffmpeg=$version ($(tail -1 "$work/apt.log")); taking the newest"
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only ffmpeg) > "$work/apt.log" 2>&1 ||
    fallback "no source package ffmpeg ($(tail -1 "$work/apt.log"))"
fi
(cd "$work" && dpkg-source -x ./*.dsc src) > "$work/unpack.log" 2>&1 ||
  fallback "the source did not unpack ($(tail -1 "$work/unpack.log"))"

say "configuring and building (a minute or two)"
jobs="$(nproc)"
(
  cd "$work/src"
  ./configure --prefix="$made.new" --enable-shared --disable-static --disable-programs --disable-doc \
    --disable-everything --disable-autodetect --disable-avdevice --disable-avfilter --disable-avformat \
    --disable-postproc --disable-network --enable-pthreads --enable-libgsm \
    --enable-decoder=h264,mpeg4,mjpeg,aac,mp2,gsm --enable-encoder=mjpeg,libgsm
  make -j"$jobs"
  make install
) > "$work/build.log" 2>&1 || fallback "the build failed ($(tail -3 "$work/build.log" | tr '\n' ' '))"
rm -rf "$made"
mv "$made.new" "$made"
touch "$made/done"
install_built
say "built FFmpeg with the programs' codecs into $target"

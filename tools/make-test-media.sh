#!/usr/bin/env bash
# Makes the small media files that the fake device serves (test pattern pictures and
# tones from ffmpeg's own sources, nothing downloaded):
#   clip.mp4  H.264 + AAC          clip.ts   MPEG-TS, H.264 + AAC
#   clip.flv  FLV, H.264 + AAC     tone.mp3  MP3 mono       tone.flac FLAC mono
#   clip.jpg  a 320x180 still of the clip (the video thumbnail)
#   poster-a.jpg, poster-b.jpg, poster-c.jpg (200x300), backdrop.jpg (780x440): the
#             fake movie service's pictures
# Usage: tools/make-test-media.sh OUT_DIR [NAME ...]: every file, or only the NAMEs.
# Files already there are kept. PICTURE_DELAY=SECONDS starts the clips' pictures that
# long after their sound (a stream whose first audio frame leads its first picture).
set -euo pipefail
out=${1:?usage: make-test-media.sh OUT_DIR [NAME ...]}
shift
wanted=("$@")
delay=${PICTURE_DELAY:-0}
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "make-test-media: ffmpeg is missing (tools/setup.sh installs it)" >&2; exit 1; }

seconds=12
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
picture="testsrc2=size=320x180:rate=24:duration=$seconds"
sound="sine=frequency=440:sample_rate=44100:duration=$seconds"
video_codec=(-c:v libx264 -preset veryfast -profile:v baseline -pix_fmt yuv420p -g 24 -b:v 200k)
audio_codec=(-c:a aac -b:a 64k -ac 2)

make() { # name, then ffmpeg arguments; written to a temporary name first
  local name=$1; shift
  [ -s "$out/$name" ] && return 0
  if ((${#wanted[@]})) && [[ " ${wanted[*]} " != *" $name "* ]]; then return 0; fi
  local temporary="$out/.partial.$name"
  ff "$@" "$temporary"
  mv "$temporary" "$out/$name"
}

make clip.mp4 -itsoffset "$delay" -f lavfi -i "$picture" -f lavfi -i "$sound" "${video_codec[@]}" "${audio_codec[@]}" -movflags +faststart -f mp4
make clip.ts -itsoffset "$delay" -f lavfi -i "$picture" -f lavfi -i "$sound" "${video_codec[@]}" "${audio_codec[@]}" -f mpegts
make clip.flv -itsoffset "$delay" -f lavfi -i "$picture" -f lavfi -i "$sound" "${video_codec[@]}" "${audio_codec[@]}" -f flv
make tone.mp3 -f lavfi -i "sine=frequency=523:sample_rate=44100:duration=$seconds" -c:a libmp3lame -b:a 64k -f mp3
make tone.flac -f lavfi -i "sine=frequency=659:sample_rate=22050:duration=$seconds" -c:a flac -f flac
make poster-a.jpg -f lavfi -i "smptehdbars=size=200x300:rate=1:duration=1" -frames:v 1 -f image2 -c:v mjpeg
make poster-b.jpg -f lavfi -i "mandelbrot=size=200x300:rate=1" -frames:v 1 -f image2 -c:v mjpeg
make poster-c.jpg -f lavfi -i "rgbtestsrc=size=200x300:rate=1:duration=1" -frames:v 1 -f image2 -c:v mjpeg
make backdrop.jpg -f lavfi -i "gradients=size=780x440:rate=1:duration=1" -frames:v 1 -f image2 -c:v mjpeg
# Made last: the build takes this file as the sign that the folder is complete.
make clip.jpg -f lavfi -i "testsrc2=size=320x180:rate=1:duration=1" -frames:v 1 -f image2 -c:v mjpeg

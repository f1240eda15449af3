#!/usr/bin/env bash
# The real game under Xvfb, its sound recorded by SDL's disk driver: the quit picture answered
# Yes queues the click cue once before the close and once after it. Both are heard to their end
# before the program ends, three clicks in all with the start button's, and the windows go at
# once meanwhile.
#   last_cue_heard_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024
recording=$game_folder/heard.raw
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$recording

# A click of distinct bytes, 8-bit mono at the mixer's rate, that is found again byte for byte.
python3 - "$game_folder/dat/1.wav" <<'PY'
import struct, sys
samples, value = bytearray(), 7
for _ in range(3000):
    value = (value * 75 + 74) % 65537
    samples.append(1 + value % 254 if value % 254 != 127 else 200)
with open(sys.argv[1], "wb") as out:
    out.write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt ")
    out.write(struct.pack("<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8))
    out.write(b"data" + struct.pack("<I", len(samples)) + samples)
PY

run_game '0\r\n0\r\n0\r\n'
main_window=$(window_named "$game" 'ポムレット') || fail "the main window"
sleep 1  # mapped and painted
click_at "$main_window" 241 138  # すたあと
story_window=$(window_named "$game" 'ものがたり') || fail "the story screen"
sleep 0.5
click_at "$story_window" 52 304  # やめちゃお
question=$(window_named "$game" '確認') || fail "the quit question"
sleep 0.3
xdotool windowfocus --sync "$question" key Return  # はい, the default button
asked=$(date +%s%N)
for _ in $(seq 100); do
    [ -z "$(windows_of "$game")" ] && break
    sleep 0.02
done
gone=$(date +%s%N)
wait "$game" || fail "the game ended with $?"
game=
[ $(((gone - asked) / 1000000)) -lt 300 ] || fail "the windows stayed $(((gone - asked) / 1000000)) ms after the answer"

python3 - "$game_folder/dat/1.wav" "$recording" <<'PY' || fail "the clicks heard"
import struct, sys
click = open(sys.argv[1], "rb").read()[44:]
raw = open(sys.argv[2], "rb").read()
# SDL is handed 8-bit samples widened to signed 16 bits: (b - 128) x 256.
heard = bytes((sample >> 8) + 128 for sample in struct.unpack("<%dh" % (len(raw) // 2), raw[: len(raw) // 2 * 2]))
# The mixer never mixes a play's last byte.
count = heard.count(click[:-1])
print("clicks heard:", count)
sys.exit(0 if count == 3 else 1)
PY

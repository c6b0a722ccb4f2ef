#!/bin/sh
# Regenerates the sample clips with sox. The committed files are the reference: the golden
# audio tests hash what the mixer makes of them, so regenerate only on purpose.
set -eu
cd "$(dirname "$0")/sound/Sound"
# A short click at the mix rate, so it plays sample for sample.
sox -n -r 44100 -c 1 -b 16 UI/click.wav synth 0.05 sine 1800 fade q 0.002 0.05 0.04 vol 0.6
# Two seconds of a soft chord at half the mix rate, made to loop.
sox -n -r 22050 -c 1 -b 16 Music/bg.wav synth 2 sine 220 sine 277.2 sine 329.6 remix - fade h 0.05 2 0.05 vol 0.5
# A rising two-note chime in Ogg Vorbis.
sox -n -r 44100 -c 2 UI/reward.ogg synth 0.2 pluck E5 : synth 0.3 pluck B5 fade q 0 0.3 0.2 vol 0.7

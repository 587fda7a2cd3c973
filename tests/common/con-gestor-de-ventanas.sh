#!/bin/sh
# Runs a test program on a virtual screen of the size given, under a real window manager
# (openbox), as on an office's laptop: windows get a title bar and a frame, and the window
# manager keeps its own panel-free work area. Usage: con-gestor-de-ventanas.sh WxH program args...
set -eu
tamano=$1
shift
pantalla=$(mktemp -d)
trap 'kill $gestor $servidor 2>/dev/null; wait 2>/dev/null; rm -rf "$pantalla"' EXIT INT TERM
# A free display number, chosen by Xvfb itself.
Xvfb -displayfd 3 -screen 0 "${tamano}x24" -nolisten tcp 3>"$pantalla/numero" 2>/dev/null &
servidor=$!
for _ in $(seq 100); do
    [ -s "$pantalla/numero" ] && break
    sleep 0.1
done
DISPLAY=":$(cat "$pantalla/numero")"
export DISPLAY
HOME="$pantalla" openbox --sm-disable >/dev/null 2>&1 &
gestor=$!
# The window manager is there once it owns the screen's selection.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"

#!/bin/sh
# Magicka runs a door as "quillon.sh NODE SOCKET"; with Stdio = true the caller is on the
# door's pty, and node<NODE>/door32.sys in Magicka's folder tells of the caller. PAUSE keeps
# the table up, as Magicka redraws its menu the moment a door ends.
door=/magicka/doors/quillon
exec "$door/quillon" --line stdio --dropfile "/magicka/node$1/door32.sys" --drive C:/magicka \
  --log "$door/quillon.log" -- C:/DOORS/QUILLON/QUILLON.CFG PAUSE

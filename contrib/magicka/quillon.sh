#!/bin/sh
# Magicka runs a door with the node's number and its socket; with Stdio = true the caller is on
# the door's pty, and node<N>/door32.sys in the BBS's folder tells of the caller.
NODE=$1
exec /magicka/doors/quillon/quillon --line stdio --console none \
  --dropfile "/magicka/node${NODE}/door32.sys" --drive C:/magicka -- C:/DOORS/QUILLON/QUILLON.CFG

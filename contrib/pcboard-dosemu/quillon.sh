#!/bin/sh
# QUILLON.BAT runs this through dosemu2's UNIX command as "quillon.sh NODE MODEM": a DOS
# command line keeps 127 characters, too few for the door's options. The door opens the
# node's modem itself, reads and writes back the node's PCBOARD.SYS, and puts the sysop's
# console on the terminal dosemu2 runs in.
door=/srv/pcb/DOORS/QUILLON
exec "$door/quillon" --line "$2" --console tty --drive C:/srv/pcb \
  --dropfile "/srv/pcb/PCB/NODE$1/PCBOARD.SYS" --log "$door/quillon.log" \
  -- 'C:\DOORS\QUILLON\QUILLON.CFG'

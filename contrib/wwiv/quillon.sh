#!/bin/sh
# WWIV runs this chain as "quillon.sh %E": the instance's DOOR32.SYS, which in the DOOR32
# (Socket) exec mode names the caller's telnet socket for the door to take over. The options
# are here because WWIV's Filename field keeps 78 characters; PAUSE keeps the table up, as
# WWIV clears the screen the moment a chain ends.
door=/wwiv/chains/quillon
exec "$door/quillon" --dropfile "$1" --drive C:/wwiv --log "$door/quillon.log" \
  -- C:/CHAINS/QUILLON/QUILLON.CFG PAUSE

@ECHO OFF
REM PCBoard's door batch file for node 1 (C:\PCB\NODE1\QUILLON): PCBoard has written
REM PCBOARD.SYS in the node's folder; the door runs on Linux through dosemu2's UNIX
REM command (quillon.sh NODE MODEM), talks to the caller's modem itself and writes
REM PCBOARD.SYS back before PCBoard comes back.
UNIX /srv/pcb/DOORS/QUILLON/quillon.sh 1 /dev/ttyS0
BOARD

@ECHO OFF
REM PCBoard's door batch file for node 1 (C:\PCB\NODE1\QUILLON): PCBoard has written
REM PCBOARD.SYS in the node's folder; the door runs on Linux through dosemu2's UNIX
REM command, talks to the caller's modem itself and writes PCBOARD.SYS back before
REM PCBoard comes back. The sysop's console is the terminal dosemu2 runs in.
UNIX /srv/pcb/DOORS/QUILLON/quillon --line /dev/ttyS0 --console tty --drive C:/srv/pcb --dropfile /srv/pcb/PCB/NODE1/PCBOARD.SYS -- C:\DOORS\QUILLON\QUILLON.CFG
BOARD

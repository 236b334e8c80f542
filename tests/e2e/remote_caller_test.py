"""A caller on COM1 (PCBOARD.SYS) on a socket pair: what the caller's terminal shows beside the
sysop's console, a caller without graphics, a hang-up in the middle of the table, and the
port that cannot be opened."""
import fcntl
import os
import random
import signal
import subprocess
import sys
import unittest

from door_run import RUN_LIMIT, log_events
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

LIGHT_RED = 12
TITLE_COLOUR = b"\x1b[1;32;40m"  # light green on black

NODES = [
    node_record("R", " 1", "ALICE", "Springfield"),
    node_record("D", " 2", "JANE DOE", "Home"),
    node_record("T", " 3", "BOB", ""),
    node_record("3", " 4", "CAROL", ""),
]
LAST_ROW = "  5   (Inactive Node)"


def remote_drop_file(rate=b"38400", graphics=b"Y"):
    return pcboard14({11: graphics, 13: rate.rjust(5), 18: rate.rjust(5), 125: b"1"})


class RemoteCaller(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="5")
        self.bbs.write_nodes(NODES)

    def run_caller(self, drop_file, words=(), code=0, **options):
        self.bbs.write("Pcb/PCBoard.Sys", drop_file)
        run = run_remote(QUILLON, self.bbs.root, [r"C:\DOOR.CFG", *words], **options)
        self.assertEqual(run.code, code, run.console.text())
        return run

    def assert_same_table(self, run, colours=True):
        console, caller = run.console, run.caller.view
        self.assertIn("Who's on Test BBS", console.row(1))
        self.assertEqual(console.row(7), LAST_ROW)
        for row in range(1, 24):
            self.assertEqual(caller.row(row), console.row(row), f"row {row}")
            if not colours:
                continue
            for column, cell in enumerate(console.row(row), start=1):
                if cell != " ":
                    self.assertEqual(
                        (caller.colour(row, column), caller.background(row, column)),
                        (console.colour(row, column), console.background(row, column)),
                        f"row {row} column {column}")

    def test_ansi_caller_sees_the_sysops_table_in_its_colours(self):
        before = remote_drop_file()
        run = self.run_caller(before)
        title = TITLE_COLOUR + b" " * 30 + b"Who's on Test BBS\r\n"
        self.assertTrue(run.caller.received.startswith(title), bytes(run.caller.received[:60]))
        self.assert_same_table(run)
        self.assertEqual(run.console.colour(1, 32), 10)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_caller_without_graphics_gets_no_escape_sequences(self):
        # "7": no graphics on a line of 7 data bits, even parity.
        for letter in (b"N", b"7"):
            with self.subTest(graphics=letter):
                before = remote_drop_file(graphics=letter)
                run = self.run_caller(before)
                self.assertNotIn(b"\x1b", run.caller.received)
                self.assert_same_table(run, colours=False)
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_hang_up_while_the_table_is_sent(self):
        # At 300 bit/s on a paced line the table takes half a minute to go out.
        before = remote_drop_file(rate=b"300")
        log = self.bbs.host("quillon.log")
        run = self.run_caller(before, extra=("--pace", "--log", log), hang_up_after=40)
        self.assertLess(run.ended_at - run.hung_up_at, 2.0, "the door noticed the hang-up")
        rows = run.console.rows()
        self.assertIn("Carrier Dropped...", rows, run.console.text())
        row = rows.index("Carrier Dropped...") + 1
        self.assertEqual(run.console.colour(row, 1), LIGHT_RED)
        self.assertEqual(rows[row - 2], "", "an empty line before the message")
        self.assertLessEqual(run.bytes_after_hang_up, 2, "only what was already on its way")
        self.assertNotIn(b"Carrier", run.caller.received)
        self.assertNotIn(LAST_ROW.encode(), run.caller.received)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))
        # What the line still held for the caller is counted.
        events = log_events(log)
        self.assertEqual([events[-3], events[-1]], ["end: carrier lost", "exit code 0"])
        self.assertRegex(events[-2], r"^warning: [1-9]\d* bytes of the door's output were left "
                                     r"unsent: the line hung up before they went out$")

    def test_signals_from_the_bbs_are_hang_ups(self):
        # At 2400 bit/s on a paced line the table (310 bytes) takes more than a second; each
        # signal comes at a random moment of it.
        moments = random.Random(14)
        before = remote_drop_file(rate=b"2400")
        for number in (signal.SIGINT, signal.SIGINT, signal.SIGINT, signal.SIGTERM,
                       signal.SIGHUP):
            after = moments.randrange(1, 250)
            with self.subTest(signal=number.name, after=after):
                run = self.run_caller(before, extra=("--pace",), signal_after=(number, after))
                self.assertIsNotNone(run.hung_up_at, "the signal came before the door ended")
                self.assertLess(run.ended_at - run.hung_up_at, 2.0, "the door noticed at once")
                self.assertIn("Carrier Dropped...", run.console.rows(), run.console.text())
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_port_that_cannot_be_opened(self):
        for name, drop_file, words, message, cause, colour in [
            # 40000 has no code of its own: its low 16 bits are no rate the driver knows.
            ("refused rate", remote_drop_file(rate=b"40000"), (),
             "Error -2 opening comm port",
             "port speed 40000 (PCBOARD.SYS bytes 13-17 or 18-22): unknown to the driver",
             LIGHT_RED),
            ("no UART at the address", remote_drop_file(), ("IRQ=4", "ADDR=&HFFFF"),
             "Error -9 opening comm port",
             "port number 1 (PCBOARD.SYS byte 125): no UART answers at address FFFFh (IRQ 4)",
             LIGHT_RED),
            # Shown in whatever colour the local window has at that moment.
            ("IRQ above 15", remote_drop_file(), ("IRQ=16", "ADDR=&H3F8"),
             "Not able to set new IRQ and Address",
             "the option word IRQ=16: the driver serves IRQs 0 to 15", None),
        ]:
            with self.subTest(name):
                run = self.run_caller(drop_file, words, code=1, extra=("--pace",))
                self.assertLess(run.ended_at - run.started_at, 10)
                self.assertEqual(run.console.row(1), message)
                self.assertEqual(run.console.row(2), cause)
                self.assertEqual(run.console.row(3), "")
                if colour is not None:
                    self.assertEqual(run.console.colour(1, 1), colour)
                    self.assertEqual(run.console.colour(2, 1), colour)
                self.assertEqual(run.caller.received, b"")
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), drop_file,
                                 "nothing written back")

    def twenty_nodes(self):
        """A table of about 1,100 bytes: more than a paced line takes at once at 38400 bit/s
        (a quarter second's worth). Its last row."""
        self.bbs.write_config(node_count="20")
        self.bbs.write_nodes([node_record("R", f"{node:2}", f"CALLER {node}", "Springfield")
                              for node in range(1, 21)])
        return "  20  Reading mail            CALLER 20 (Springfield)"

    def test_a_port_whose_interrupt_never_comes(self):
        # The UART interrupts on a line the driver does not watch, so only the timer tick's
        # service moves its bytes. The session exists: it ends through the exit sequence.
        last_row = self.twenty_nodes()
        log = self.bbs.host("quillon.log")
        for rate, words, place in [
            (b"2400", ("IRQ=5", "ADDR=&H3F8"), "address 3F8h (IRQ 5)"),
            (b"38400", ("IRQ=5", "ADDR=&H3F8"), "address 3F8h (IRQ 5)"),
            # COM2's UART on IRQ 7: it interrupts on IRQ 3.
            (b"300", ("IRQ=7", "ADDR=&H2F8"), "address 2F8h (IRQ 7)"),
        ]:
            with self.subTest(rate=rate, words=words):
                before = remote_drop_file(rate=rate)
                run = self.run_caller(before, words, code=1, extra=("--pace", "--log", log))
                cause = "No interrupt came while bytes waited at " + place
                rows = run.console.rows()
                self.assertIn("No interrupt from the comm port", rows, run.console.text())
                row = rows.index("No interrupt from the comm port")
                self.assertEqual(rows[row - 1], "", "an empty line before the message")
                self.assertEqual(rows[row + 1], cause)
                self.assertEqual(run.console.colour(row + 1, 1), LIGHT_RED)
                self.assertNotIn(b"No interrupt", run.caller.received)
                if rate != b"38400":
                    # A fast line may have sent it all on the ticks before the exit looked.
                    self.assertNotIn(last_row.encode(), run.caller.received)
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))
                self.assertEqual(log_events(log)[-3:], [
                    "failure: No interrupt from the comm port; " + cause,
                    "end: failure", "exit code 1"])
                os.remove(log)

    def test_the_right_port_at_300_bit_s_finishes_a_twenty_node_table(self):
        # Its interrupts came from the start: however slowly the line drains, the watch leaves
        # it to the interrupts and the tick's service.
        last_row = self.twenty_nodes()
        before = remote_drop_file(rate=b"300")
        run = self.run_caller(before, ("IRQ=4", "ADDR=&H3F8"), extra=("--pace",), limit=120)
        self.assertEqual(run.console.row(22), last_row)
        self.assertIn(last_row.encode(), run.caller.received)
        self.assertEqual(run.caller.view.row(22), last_row)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_the_right_address_and_irq_still_work(self):
        before = remote_drop_file()
        run = self.run_caller(before, ("IRQ=4", "ADDR=&H3F8"), extra=("--pace",))
        self.assert_same_table(run)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_a_caller_who_stops_reading_leaves_an_unsent_tail_in_the_log(self):
        """A caller whose line takes nothing more (a full pipe: the caller stopped reading
        before the door began): the door ends as usual, and the run log says how much of its
        output never left."""
        self.bbs.write("Pcb/PCBoard.Sys", remote_drop_file())
        log = self.bbs.host("quillon.log")
        page = 4096

        def run(reading):
            caller_reads, door_writes = os.pipe()
            fcntl.fcntl(door_writes, fcntl.F_SETPIPE_SZ, page)
            if not reading:
                os.write(door_writes, b"." * page)  # what the caller never read
            door_reads, caller_types = os.pipe()  # open, and nothing typed
            door = subprocess.Popen(
                [QUILLON, "--drive", "C:" + self.bbs.root, "--line", "stdio", "--console",
                 "none", "--log", log, "--", r"C:\DOOR.CFG"],
                stdin=door_reads, stdout=door_writes, stderr=subprocess.DEVNULL)
            os.close(door_reads)
            os.close(door_writes)
            received = b""
            if reading:
                while chunk := os.read(caller_reads, 65536):
                    received += chunk
            self.assertEqual(door.wait(timeout=RUN_LIMIT), 0)
            os.close(caller_types)
            os.close(caller_reads)
            return received

        table = run(reading=True)
        self.assertIn(b"Who's on Test BBS", table)
        self.assertEqual(log_events(log)[-2:], ["end: normal", "exit code 0"])
        os.remove(log)
        run(reading=False)
        events = log_events(log)
        self.assertEqual(events[-3:], [
            "end: normal",
            f"warning: {len(table)} bytes of the door's output were left unsent: the caller's "
            "line took none of them for 3 seconds",
            "exit code 0"])

if __name__ == "__main__":
    unittest.main()

#include "platform/host/wire/terminal_modes.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/pc/uart8250.h"

namespace quillon {

namespace {

struct HostSpeed {
  uint32_t rate;
  speed_t code;
};

constexpr HostSpeed hostSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

speed_t NearestSpeed(uint32_t rate) {
  const HostSpeed* best = &hostSpeeds[0];
  for (const auto& speed : hostSpeeds)
    if (std::labs(long(speed.rate) - long(rate)) < std::labs(long(best->rate) - long(rate)))
      best = &speed;
  return best->code;
}

constexpr tcflag_t wordSizes[] = {CS5, CS6, CS7, CS8};

}  // namespace

bool MakeRaw(int fd, SavedTerminal& saved) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  const termios original = mode;
  int lines = 0;
  const int modemControl = ioctl(fd, TIOCMGET, &lines) == 0 ? lines : -1;
  cfmakeraw(&mode);
  mode.c_cflag |= CLOCAL | CREAD;  // carrier is read from the modem lines, not enforced
  mode.c_cflag &= ~tcflag_t(HUPCL);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &mode) != 0) return false;
  saved.fd = fd;
  saved.mode = original;
  saved.modemControl = modemControl;
  return true;
}

bool RestoreTerminal(const SavedTerminal& saved) {
  if (saved.fd < 0) return true;
  bool restored = tcsetattr(saved.fd, TCSANOW, &saved.mode) == 0;
  if (saved.modemControl >= 0 && ioctl(saved.fd, TIOCMSET, &saved.modemControl) != 0) {
    restored = false;
  }
  return restored;
}

void SetLineFraming(termios& mode, uint16_t divisor, uint8_t lcr) {
  speed_t speed = NearestSpeed(uartBaseRate / (divisor ? divisor : 65536));
  cfsetispeed(&mode, speed);
  cfsetospeed(&mode, speed);
  mode.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  mode.c_cflag |= wordSizes[lcr & lcrWordLengthMask];
  if (lcr & lcrTwoStopBits) mode.c_cflag |= CSTOPB;
  if (lcr & lcrParityEnable) {
    mode.c_cflag |= PARENB;
    if (!(lcr & lcrEvenParity)) mode.c_cflag |= PARODD;  // odd, or mark when sticky
    if (lcr & lcrStickParity) mode.c_cflag |= CMSPAR;
  }
}

int ApplyLineSettings(int fd, uint16_t divisor, uint8_t lcr) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return errno;
  SetLineFraming(mode, divisor, lcr);
  return tcsetattr(fd, TCSANOW, &mode) == 0 ? 0 : errno;
}

// DTR and RTS are raised, never dropped: the emulated UART powers on with both off, so the
// driver's close puts them "back" to off, and a modem that hangs up on a DTR drop would end
// the BBS's call. The device's own lines are put back as they were when the run ends.
void ApplyControlLines(int fd, uint8_t mcrLines) {
  int raise = (mcrLines & mcrDtr ? TIOCM_DTR : 0) | (mcrLines & mcrRts ? TIOCM_RTS : 0);
  if (raise) ioctl(fd, TIOCMBIS, &raise);
}

bool ReadModemLines(int fd, uint8_t& modemLines) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return false;
  modemLines = uint8_t((lines & TIOCM_CAR ? msrDcd : 0) | (lines & TIOCM_RNG ? msrRi : 0) |
                       (lines & TIOCM_DSR ? msrDsr : 0) | (lines & TIOCM_CTS ? msrCts : 0));
  return true;
}

}  // namespace quillon

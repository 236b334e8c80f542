#include "remote/sysop_shell.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "door/door_config.h"
#include "door/exit_door.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/memory.h"
#include "quillon/print.h"
#include "remote/remote_channel.h"
#include "remote/serial/serial_driver.h"
#include "screen/text_window.h"

namespace quillon {

const std::string screenImageFile = "TSRA.BSV";

namespace {

constexpr uint8_t imageMark = 0xFD;
constexpr uint16_t imageOffset = 0;
constexpr uint16_t imageLength = 4000;  // 80 x 25 character and attribute pairs
constexpr size_t headerLength = 7;      // mark, segment, offset, length

using ScreenImage = std::array<uint8_t, headerLength + imageLength>;

void PutWord(ScreenImage& image, size_t at, uint16_t value) {
  image[at] = uint8_t(value);
  image[at + 1] = uint8_t(value >> 8);
}

uint16_t WordAt(const ScreenImage& image, size_t at) {
  return uint16_t(image[at] | image[at + 1] << 8);
}

uint16_t VideoSegment() {
  int16_t status;
  const TextWindow* window = SelectWindow(CallerWindow, status);
  return window ? window->videoSegment : 0;
}

// The image as the file holds it, from video memory now.
ScreenImage TakeImage() {
  ScreenImage image{};
  const uint16_t segment = VideoSegment();
  image[0] = imageMark;
  PutWord(image, 1, segment);
  PutWord(image, 3, imageOffset);
  PutWord(image, 5, imageLength);
  std::memcpy(&image[headerLength], RealPointer(segment, imageOffset), imageLength);
  return image;
}

void PutImageBack(const ScreenImage& image) {
  std::memcpy(RealPointer(WordAt(image, 1), WordAt(image, 3)), &image[headerLength], imageLength);
}

bool SaveScreen(const ScreenImage& image) {
  uint16_t handle, done = 0;
  if (DosCreate(screenImageFile, handle) != dosOk) return false;
  const uint16_t error = DosWrite(handle, image.data(), uint16_t(image.size()), done);
  const uint16_t closed = DosClose(handle);
  return error == dosOk && closed == dosOk && done == image.size();
}

// Only an image as the door wrote it is put back: a file changed meanwhile could name any
// memory at all.
bool RestoreScreen(const ScreenImage& saved) {
  ScreenImage image{};
  uint16_t handle, done = 0;
  if (DosOpen(screenImageFile, openRead, handle) != dosOk) return false;
  const uint16_t error = DosRead(handle, image.data(), uint16_t(image.size()), done);
  DosClose(handle);
  DosDelete(screenImageFile);
  if (error != dosOk || done != image.size() || image[0] != imageMark ||
      std::memcmp(image.data(), saved.data(), headerLength) != 0) {
    return false;
  }
  PutImageBack(image);
  return true;
}

// What went wrong, on the sysop's screen alone.
void TellSysop(const std::string& message) {
  SetLocalColour(lightRed, outputState.currentBackground);
  LocalWrite(LiteralText(message), true);  // a host's cause may quote a file's name
  SetLocalColour(outputState.currentForeground, outputState.currentBackground);
}

}  // namespace

void ShellToDos() {
  NewLines(2);
  PrintText("Sysop has exited to DOS, please wait...", 0, 1, lightCyan);
  const ScreenImage image = TakeImage();
  const bool saved = SaveScreen(image);
  int16_t result;
  // In local mode there is no port, and the driver refuses; nothing is lost.
  SuspendPort(CallerPort(), result);
  const uint16_t execError = DosExec("", "");
  ResumePort(CallerPort(), result);
  const bool restored = saved && RestoreScreen(image);
  if (!restored) {
    // The door's own copy: the sysop's screen is never left as the shell left it.
    PutImageBack(image);
    DosDelete(screenImageFile);
  }
  if (execError != dosOk) {
    TellSysop("Command interpreter ( " + CommandInterpreter() + " ) could not be started!");
  }
  if (!saved) TellSysop("Screen image ( " + screenImageFile + " ) could not be written!");
  else if (!restored) TellSysop("Screen image ( " + screenImageFile + " ) could not be read back!");
  NewLines(2);
  PrintText("Thank you for waiting!", 0, 1, lightCyan);
}

void ReturnToBbs() {
  NewLines(3);
  // The board's name as the sysop wrote it, blanks included.
  PrintText("Sysop requested you return to " + doorConfig.boardName + "...", 1, 1, lightRed);
  ExitDoor(DoorEnd::sysopReturn);
}

}  // namespace quillon

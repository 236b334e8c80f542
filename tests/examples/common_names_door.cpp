// A door whose own globals have the names the framework uses inside (the machine's port calls,
// its timer chip, a colour, a trim, a print): it builds, links and runs beside the library.
#include <cstdint>
#include <string>

#include "quillon/quillon.h"

const int white = 15;
int pit = 0;

uint8_t In(uint16_t port) { return static_cast<uint8_t>(port * 2); }
void Out(uint16_t port, uint8_t value) { pit = port + value; }
std::string Trim(const std::string& text) { return "[" + text + "]"; }
void Print(const std::string& text) { quillon::PrintText(text, 0, 1, white); }

namespace {

void Run() {
  quillon::StartDoor();
  Out(1, 2);
  Print(Trim("common names") + " " + std::to_string(In(21)) + " " + std::to_string(pit));
  quillon::ExitDoor();
}

}  // namespace

int main(int argc, char** argv) { return quillon::RunDoorProgram(argc, argv, Run); }

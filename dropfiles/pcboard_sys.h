#pragma once
// PCBOARD.SYS, one 128-byte record, in the layouts of PCBoard 12 and of PCBoard 14 and 14.5.
// The readers fill the caller session; the writers read the record again, change only the
// door's fields and write it back in place, so every other byte keeps PCBoard's value.
#include <array>
#include <cstdint>
#include <string>

#include "door/door_config.h"

namespace quillon {

constexpr uint16_t pcboardRecordLength = 128;
using PcboardRecord = std::array<uint8_t, pcboardRecordLength>;

void ReadPcboard12(const std::string& irqOption, const std::string& addressOption);
void ReadPcboard14(const std::string& irqOption, const std::string& addressOption);
// Empty when the record was written back; otherwise why it was left as it was.
std::string WritePcboard12();
std::string WritePcboard14();

// The field mapping of one record. The Take operations fill the caller session and answer
// the allowance in minutes; the Put operations write the door's fields into the record.
float TakePcboard12Fields(const PcboardRecord& record, BbsType type);
float TakePcboard14Fields(const PcboardRecord& record);
void PutPcboard12Fields(PcboardRecord& record);
void PutPcboard14Fields(PcboardRecord& record);

}  // namespace quillon

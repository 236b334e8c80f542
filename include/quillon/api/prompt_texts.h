#pragma once
/// @file
/// The texts of the framework's two page prompts, which a door may change (in its language,
/// say). Both are coded texts: "@X0C" and the like colour them.
#include <string>

namespace quillon {

/// The More prompt's text, shown every page of a file and at "@MORE@"; its keys stay Y, N
/// and C. The default: "More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ".
void SetMorePromptText(const std::string& text);
/// The More prompt's text now.
const std::string& MorePromptText();

/// The Press-any-key prompt's text, shown after a file and at "@WAIT@". The default:
/// "                         Press [@X0CANY KEY@X0E] to continue:".
void SetPressAnyKeyText(const std::string& text);
/// The Press-any-key prompt's text now.
const std::string& PressAnyKeyText();

}  // namespace quillon

#pragma once
// The system's one number-to-text form: a blank before zero and positive values, a minus sign
// before negative ones, no decimal point for whole values, no digit before the point below 1
// (" .5"). Singles show at most 7 significant digits and doubles 16; a value that needs more
// takes the exponent form (" 1.234568E+07", "-1D-17").
#include <string>

std::string NumberText(float value);
std::string NumberText(double value);

/*
 * Defines the one record that printing, prompts and utility commands share.
 */
#include "output/output_state.h"

OutputState outputState;

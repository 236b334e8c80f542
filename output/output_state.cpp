#include "output/output_state.h"

namespace quillon {

OutputState outputState;

}  // namespace quillon

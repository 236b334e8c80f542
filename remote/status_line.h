#pragma once
// The sysop's two-row status line at the foot of the local screen.

// Redraws both rows from the current fields and puts the cursor back.
void DrawStatusLine();

// Blanks in the current local window from the cursor up to, not including, the 1-based column.
void PadToColumn(int column);

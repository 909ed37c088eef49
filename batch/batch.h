// batch.h: batch runs and single variations.
#pragma once

#include "platform/win16.h"

// Runs the batch file Open_Name and writes the result log Output_File.
void Execute_Batch();
// Looks up the variation Variation in Open_Name, shows it and runs it on OK.
void Get_Var();
// Shows the Run Variation box; returns IDOK or IDCANCEL (0 if it cannot be shown).
int16_t DisplayParams(int16_t code, LPSTR cmd, LPSTR tstid);

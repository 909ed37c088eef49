// progress_line.h: the progress line of a batch run on standard error.
#pragma once

// Shows a progress line after each line of the run (Batch_Progress_Hook),
// cleared before every message box and at the end.
void Start_Progress_Line();
void End_Progress_Line();

// terminal_answers.h: how tarnel-batch answers the message boxes of a run.
#pragma once

#include "platform/win16.h"

struct AnswerPolicy {
    bool yes = false;      // answer OK to every OK/Cancel box without asking
    bool stdinTty = false; // standard input is a terminal: ask, and wait at a pause
};

// Installs the console layer's answerer for the policy: a PAUSE or WAIT box
// waits for Enter on a terminal; an OK/Cancel box answers OK with `yes`,
// asks on a terminal, and answers Cancel otherwise; every other box is
// answered with its default button.
void Install_Answers(const AnswerPolicy &policy);

#pragma once

// A benchmark runs unattended: every message box is answered at once with `answer`, and its
// text goes to the error output, so that a run that met one can be told from one that did not.

#include "platform/gui/msgbox.h"

#include <QString>
#include <cstdio>

inline void AnswerMessagesOnStderr(int answer)
{
    tv::SetMsgBoxHook([answer](const QString& prompt, int, const QString&) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(prompt));
        return answer;
    });
}

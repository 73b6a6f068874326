/*
 * Builds a dialog with no kind and -1 numbers; Set refills these and empties both text lines.
 */
#include "engine/game/ScreenDialog.h"

ScreenDialog::ScreenDialog()
    : bQuestion(false), str1{}, str2{}, iActionType(-1), iInfo1(-1), iInfo2(-1) {}

void ScreenDialog::Set(bool question, int kind, int info1, int info2) {
    bQuestion = question;
    iActionType = kind;
    iInfo1 = info1;
    iInfo2 = info2;
    str1[0] = '\0';
    str2[0] = '\0';
}

// The dialog templates of the program.
#pragma once
#include "platform/win/dialog.h"

const plat::DialogTemplate& SetupDialogTemplate();
const plat::DialogTemplate& QuestionnaireDialogTemplate();

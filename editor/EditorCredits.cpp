#include "editor/VelkMorvastEditor.h"

// The logo's click spot (the header's) and the credits page it opens.

void VelkMorvastEditor::installCredits()
{
    header.nameSpot.onClick = [this] { showCredits(); };
}

void VelkMorvastEditor::showCredits()
{
    thanksPage.showOver (content);
}

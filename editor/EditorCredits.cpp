#include "editor/VelkMorvastEditor.h"

// The logo's click spot and the credits page it opens.

void VelkMorvastEditor::installCredits()
{
    nameSpot.setTooltip ("CREDITS: who made this, and what it is made with");
    nameSpot.onClick = [this] { showCredits(); };
    content.addAndMakeVisible (nameSpot);
}

void VelkMorvastEditor::showCredits()
{
    thanksPage.showOver (content);
}

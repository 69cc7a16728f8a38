// The modules of the content: the one-click ON / OFF of a pad module.

#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/HistoryNames.h"

void VelkMorvastEditor::togglePadModule (int pad, int slot)
{
    const int index = pad * velk::morvast::paramsPerPad + slot;
    if (index < 0 || index >= velk::morvast::numParams)
        return;
    const float v = proc.rawValues[(size_t) index]->load();

    auto base = velk::morvast::getParamSpec (index).name;
    if (base.endsWith (" ON"))
        base = base.dropLastCharacters (3);
    const bool wasOn = v > 0.5f;
    const auto label = base + (wasOn ? " OFF" : " ON");

    // One named step of its own, the switch set inside a change gesture so a host records one edit.
    auto next = proc.currentValues();
    next[(size_t) index] = wasOn ? 0.0f : 1.0f;
    proc.setValues (next, velk::morvast::ui::HistoryPanel::name (label));

    content.repaint (benchZone);
    content.repaint (kitZone);
}

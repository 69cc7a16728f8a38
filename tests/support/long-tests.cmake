# Read by ctest after the discovered tests. A parallel run starts the tests with the highest COST first;
# a fresh build folder has no measured times yet, so without this the longest tests may start last and
# run on alone at the end. Seconds each took in the sanitizer build; once ctest has timed a run, its own
# figures take over. A name no longer defined changes nothing.
set(_velk_long_tests
    EditorRepaint.PaintedWindowEqualsAFreshRender 60
    DrawerView.AWindowOverThreeThousandParts 50
    StateTree.RandomMutationsOfARealBlockNeverBreakTheState 18
    FactoryPresetRender.EveryPresetSoundsFiniteAndUnclipped 17
    ProcessorRest.EveryFactoryPresetPlaysAsBefore 15
    FactoryPartGenerator.CommittedTextsMatchTheGenerator 11
    EditorUndo.WheelTurnIsOneNamedStep 5
    PluginHosting.Lv2EditorOpensAndClosesWhilePlaying 5
    PluginHosting.Vst3EditorOpensAndClosesWhilePlaying 5
    NoDcOffsetWire.GlassInTheWaterNeverSitsAtTheCeiling 5
    StateFromAnotherThread.HundredsOfRestoresWhileEveryTimerRuns 5)
while(_velk_long_tests)
    list(POP_FRONT _velk_long_tests _name _seconds)
    set_tests_properties(${_name} PROPERTIES COST ${_seconds})
endwhile()

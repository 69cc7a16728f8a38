# Read by ctest after the discovered tests. The tests that need the virtual display's keyboard focus, and
# the tests that open top-level windows of other programs on it (a hosted editor, the standalone app),
# share one lock: a window mapped by one of them can take the focus another is waiting for. Everything
# else still runs beside them. A name no longer defined changes nothing. (The standalone app's script
# tests take the same lock where they are added.)
set(_velk_focus_tests
    EditorKeys.KeyboardComesBackAfterMenuOrDialog
    EditorKeys.EscapeWithHistoryFocused
    EditorCredits.FocusedPageClosesOnEscape
    EditorUndo.ClickedLampIgnoresReturn
    EditorVaiven.ToggleClosesWxyzKeepsHistoryPlacesAndFocuses
    PluginHosting.Vst3EditorOpensAndClosesWhilePlaying
    PluginHosting.Lv2EditorOpensAndClosesWhilePlaying
    StandaloneWindow.OpensAtTheSavedScaleAndSkin)
foreach(_name IN LISTS _velk_focus_tests)
    set_tests_properties(${_name} PROPERTIES RESOURCE_LOCK display_focus)
endforeach()

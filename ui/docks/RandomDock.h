#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/docks/Dock.h"

namespace velk::morvast::ui
{

// One dock class for two docks: RANDOM (roll the ticked groups of the sound by an amount) and RESET
// (put the ticked groups back to their defaults). What makes an instance one or the other is only what
// it is built with: its chips, quick sets, first ticks and words. The dock changes nothing itself;
// every effect goes through the callbacks its owner installs. Its settings (amount, ticks, where)
// travel between openings as a state string "amount|ids|where".
class RandomDock : public Dock
{
public:
    // One tickable scope: its word (the key's text, handed to onRoll) and its tooltip.
    struct Chip
    {
        juce::String id;
        juce::String tip;
        juce::String label;   // the key's text, where it is spelled otherwise than the id
    };

    // A quick-set key: its text and the chip ids it ticks.
    struct Quick
    {
        juce::String name;
        juce::StringArray chips;
    };

    // The texts and options of a dock; a default one carries RANDOM's.
    struct Words
    {
        juce::String title { "RANDOM" };
        juce::String action { "ROLL" };
        juce::String close { "CLOSE" };
        juce::String actionTip { "ROLL (RETURN): roll again. Every roll is one undo step" };
        juce::String closeTip { "Close RANDOM (ESC; the RANDOM key opens it again)" };
        juce::String hint { "TICK WHAT CHANGES, THEN ROLL" };
        bool showAmount = true;
        juce::StringArray where;
        juce::StringArray whereTips;
    };

    struct ChipButton : juce::TextButton
    {
        juce::String id;
    };

    RandomDock (const std::vector<Chip>& chips, const std::vector<Quick>& quicks, const juce::StringArray& ticked,
                Words words);
    ~RandomDock() override;

    // The ticked ids in chip order with AMOUNT / 100, to onRoll; nothing when none is ticked.
    void roll();
    // Ticks exactly the chips named (case-sensitive), unticks the rest; the action key follows.
    void pick (const juce::StringArray& ids);
    // The ORIGINAL key: shown or hidden, and its face ("BACK TO RANDOM" while the ORIGINAL side is in use).
    void setOriginal (bool visible, bool showing);
    juce::String getState() const;
    void setState (const juce::String& text);
    // An AMOUNT drag still under way ends here: onAmountEnd hears it once. The owner calls it before it
    // takes the dock away, so a drag cut short by a closing still becomes its step.
    void finishAmountDrag();

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (const juce::StringArray&, float)> onRoll;
    std::function<void()> onOriginal;
    std::function<void()> onAmountStart;
    std::function<void (float)> onAmountDrag;
    std::function<void (float)> onAmountEnd;

    std::vector<std::unique_ptr<ChipButton>> chipKeys;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quickKeys;
    juce::TextButton actionKey;
    juce::TextButton originalKey;
    juce::Slider amount;
    juce::String note;
    Words words;
    bool wide = true;
    int originalShown = -1;
    std::vector<std::unique_ptr<juce::TextButton>> whereKeys;
    int whereIndex = 0;
    bool dragging = false;

    // The words for an AMOUNT value: SUBTLE, MILD, BOLD or WILD, two blanks, the whole percent.
    static juce::String amountWords (double value);

    // The height the dock's keys and its note need with this many rows of chips, with or without the
    // where keys: the note (or the hint) has a line of its own over the bar, room for three lines.
    static int neededHeight (int chipRows, bool whereKeys);
    // Where the note, or the hint while there is none, is written: the dock's width under the keys;
    // and the text laid out there, wrapped by words, as it is drawn.
    juce::Rectangle<int> getNoteArea() const { return noteArea; }
    juce::TextLayout noteLayout() const;

private:
    void updateAction();
    void chooseWhere (int index);
    void amountChanged();
    juce::Font font (float h) const;

    juce::Rectangle<int> noteArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};

} // namespace velk::morvast::ui

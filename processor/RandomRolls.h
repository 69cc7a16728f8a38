#pragma once

#include <array>
#include <optional>
#include <utility>

#include <juce_core/juce_core.h>

#include "processor/Scopes.h"
#include "processor/VelkMorvastProcessor.h"

namespace velk::morvast
{

// RANDOM and RESET, the processor's part for both: a roll of the chosen scopes as one undo step, the
// live blend between the sound before the roll and the one drawn as AMOUNT moves, the swap between
// the ORIGINAL side and the random one, and RESET, which puts the chosen scopes back where a fresh
// instrument starts. The processor owns one; it changes the sound through the processor's own
// operations (values, shores, the history) and, for the score, the score steps the processor lends it.
// Message thread only.
class RandomRolls
{
public:
    using Score = VelkMorvastProcessor::Score;

    // A roll that can still be blended: the side it started from, the side it drew, what the last blend
    // left, and the amount above which each stepped thing switches from one side to the other.
    struct LiveRoll
    {
        // Declared, not defaulted: clang only lets `liveRoll.emplace()` use the member initialisers of a
        // nested struct before the enclosing class is complete when the constructor is the user's own.
        LiveRoll() {}

        ParamValues from {};
        ParamValues to {};
        ParamValues applied {};
        ParamValues threshold {};
        Score fromScore;
        Score toScore;
        Score appliedScore;
        std::array<float, Pattern::numRows * Pattern::numSteps> stepThreshold {};
        std::array<float, numPads * 2> partThreshold {};
        bool scoreLive = true;   // false for good once something else changed the score
    };

    explicit RandomRolls (VelkMorvastProcessor& owner) : processor (owner) {}

    // One roll of the scopes at an amount 0..1, as one undo step (when it changes something) named
    // "RANDOM  ", `words` (how the window names the scopes) and the amount's word.
    void roll (const Scopes& scopes, float amount, const juce::String& words);
    // The ORIGINAL / BACK TO RANDOM key: swaps the sound to the other side as one step of that name.
    void swapSides (const juce::String& transactionName);
    // A drag of the AMOUNT control is one step of its own: an unnamed transaction at its start, the
    // blends into it as the control moves, then its score step and its name "RANDOM AMOUNT  n%" at its
    // end. Another step that begins meanwhile (a part from a recording, a program change, a preset)
    // first closes the drag's step, so neither takes the other along; moves after it open a new one.
    // Without a live roll a move blends nothing.
    void beginAmountDrag();
    void dragAmount (float amount);
    void endAmountDrag (float amount);
    // Closes the AMOUNT drag's step if it is the open one: every other step of the processor begins so.
    void closeOpenDrag();
    // Forgets the ORIGINAL side and the live roll (a new sound was loaded).
    void forget();

    // RESET: the scopes' parameters back to their defaults (the selected pad's, or every pad's with
    // EVERY PAD; globals always), and with SHORES, PARTS and PATTERN the shores emptied, the first
    // factory part on both bodies and empty 16-step rows. One step named "RESET  " and `words`; none
    // when nothing changed. The live roll is dropped.
    void reset (const Scopes& scopes, const juce::String& words);

    // Draws parts and pattern rows of the scopes into `target` (only the selected pad's but with EVERY
    // PAD); `rolled` gives the WIRE switches, since BODY B only sounds through the wire.
    void drawScore (Score& target, const ParamValues& rolled, const Scopes& scopes);

    // A MIDI action asks for a roll; the window takes the request (true once) and rolls what its dock shows.
    void request() { requested = true; }
    bool takeRequest() { return std::exchange (requested, false); }

    // RANDOM's two sides: whether an ORIGINAL is kept, whether it is the one shown, whether a roll is live.
    bool hasOriginal() const { return originalValues.has_value(); }
    bool isShowingOriginal() const { return showingOriginal; }
    bool hasLiveRoll() const { return liveRoll.has_value(); }
    const LiveRoll* getLiveRoll() const { return liveRoll.has_value() ? &*liveRoll : nullptr; }
    const std::optional<ParamValues>& getOriginalValues() const { return originalValues; }
    // The random side as the last roll, drag or swap left it.
    const ParamValues& getResultValues() const { return resultValues; }
    const Score& getResultScore() const { return resultScore; }
    // Whether the AMOUNT drag's own step is the open one.
    bool isAmountStepOpen() const { return amountDragStart.has_value(); }
    // The dice. Default construction seeds them from the system; a test reseeds them to repeat a roll.
    juce::Random& getGenerator() { return random; }

private:
    // The sound at the amount between the live roll's two sides; joins the open transaction.
    void blendLive (float amount);
    // Ends the open AMOUNT drag's step: its score step (while the roll is live) and its name.
    void closeAmountDrag();
    static juce::String amountLabel (float amount);

    VelkMorvastProcessor& processor;
    std::optional<ParamValues> originalValues;
    std::optional<Score> originalScore;
    ParamValues resultValues {};
    Score resultScore;
    bool showingOriginal = false;
    std::optional<LiveRoll> liveRoll;
    // The score when the AMOUNT drag's own step opened; present exactly while that step is the open one.
    std::optional<Score> amountDragStart;
    bool amountDragging = false;   // between beginAmountDrag and endAmountDrag
    float amountDragValue = 0.0f;  // the drag's last amount, which names a step cut short
    bool requested = false;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (RandomRolls)
};

} // namespace velk::morvast

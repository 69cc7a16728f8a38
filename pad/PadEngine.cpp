#include "pad/PadEngine.h"

#include "sound/NumberText.h"

#include <cmath>

namespace velk::pad
{
namespace
{

const juce::Identifier padType ("PAD");

// An int property read from a tree that may come from a file or a host: anything that is no
// finite number reads as the fallback, and a huge one is bounded before it becomes an int.
int readInt (const juce::var& v, int fallback)
{
    if (v.isVoid() || v.isUndefined())
        return fallback;
    if (v.isInt() || v.isBool())
        return (int) v;
    const double d = v.isString() ? velk::morvast::leadingDecimal (v.toString()).value_or (fallback) : (double) v;
    if (! std::isfinite (d))
        return fallback;
    return (int) juce::jlimit (-1.0e6, 1.0e6, d);
}

double readDouble (const juce::var& v, double fallback)
{
    if (v.isVoid() || v.isUndefined())
        return fallback;
    const double d = v.isString() ? velk::morvast::leadingDecimal (v.toString()).value_or (fallback) : (double) v;
    return std::isfinite (d) ? d : fallback;
}

} // namespace

Engine::Engine (juce::AudioProcessorValueTreeState& state, Setup s)
    : apvts (state), setup (std::move (s))
{
    random.setSeedRandomly();

    for (int axis = 0; axis < 4; ++axis)
    {
        const auto a = (size_t) axis;
        axisIds[a] = setup.idPrefix + axisLetter (axis);
        axisParams[a] = apvts.getParameter (axisIds[a]);
        apvts.addParameterListener (axisIds[a], this);
        lastValues[a] = axisValue (axis);
    }

    ensureSetup();
    apvts.state.addListener (this);
    wake();
}

Engine::~Engine()
{
    stopTimer();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);

    // A host counts every gesture begun; leave none open behind us.
    if (touching)
        endTargetGestures();
    if (mouseHeld)
        for (auto* p : axisParams)
            if (p != nullptr)
                p->endChangeGesture();
}

// ---------------------------------------------------------------------------------------------
// The PAD child

juce::ValueTree Engine::padTree() const
{
    auto pad = apvts.state.getChildWithName (padType);
    if (! pad.isValid())
    {
        pad = juce::ValueTree (padType);
        apvts.state.appendChild (pad, nullptr);
    }
    return pad;
}

bool Engine::isOn() const        { return (bool) padTree().getProperty ("on", true); }
bool Engine::isCorners() const   { return (bool) padTree().getProperty ("corners", false); }
bool Engine::isHold() const      { return (bool) padTree().getProperty ("hold", false); }
bool Engine::isDriveOn() const   { return (bool) padTree().getProperty ("drive", false); }
int Engine::driveRate() const    { return readInt (padTree().getProperty ("rate"), 2); }
int Engine::driveShape() const   { return readInt (padTree().getProperty ("shape"), 0); }

float Engine::driveSize() const
{
    return clampDriveSize (readDouble (padTree().getProperty ("size"), (double) defaultDriveSize));
}

juce::String Engine::templateName() const { return padTree().getProperty ("template").toString(); }

bool Engine::cornerDown (int corner) const
{
    return (bool) padTree().getProperty ("d" + juce::String (corner), false);
}

int Engine::findTarget (const juce::String& property) const
{
    const auto id = padTree().getProperty (property).toString();
    if (id.isEmpty())
        return -1;
    for (size_t j = 0; j < setup.params.size(); ++j)
        if (setup.params[j] != nullptr && setup.params[j]->paramID == id)
            return (int) j;
    return -1;
}

int Engine::axisTarget (int axis) const     { return findTarget ("t" + juce::String (axis)); }
int Engine::cornerTarget (int corner) const { return findTarget ("c" + juce::String (corner)); }
int Engine::target (int slot) const         { return isCorners() ? cornerTarget (slot) : axisTarget (slot); }

float Engine::axisValue (int axis) const
{
    auto* p = axisParams[(size_t) juce::jlimit (0, 3, axis)];
    return p != nullptr ? p->getValue() : 0.0f;
}

void Engine::set (const juce::String& property, const juce::var& value)
{
    padTree().setProperty (property, value, setup.undoManager);
    ++changeCount;
}

// ---------------------------------------------------------------------------------------------
// Templates

void Engine::applyTemplate (const Template& t, bool undoable)
{
    endTouch();

    auto* um = undoable ? setup.undoManager : nullptr;
    auto pad = padTree();
    pad.setProperty ("corners", t.corners, um);
    for (int i = 0; i < 4; ++i)
    {
        const auto n = juce::String (i);
        pad.setProperty ("t" + n, t.axisTargets[(size_t) i], um);
        pad.setProperty ("c" + n, t.cornerTargets[(size_t) i], um);
        pad.setProperty ("d" + n, t.cornerPullsDown[(size_t) i], um);
    }
    pad.setProperty ("template", t.name, um);
    ++changeCount;
}

void Engine::ensureSetup()
{
    const auto pad = padTree();
    if (pad.hasProperty ("t0") || pad.hasProperty ("c0") || setup.templates.empty())
        return;
    applyTemplate (setup.templates.front(), false);
}

std::vector<Template> Engine::userTemplates() const
{
    return readTemplateFile (setup.userFile);
}

bool Engine::writeUserTemplates (const std::vector<Template>& templates, juce::File* keptAs)
{
    return writeTemplateFile (setup.userFile, templates, keptAs);
}

// ---------------------------------------------------------------------------------------------
// Listeners

void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (writing.load (std::memory_order_relaxed))
        return;
    for (size_t a = 0; a < 4; ++a)
    {
        if (parameterID == axisIds[a])
        {
            dirty[a].exchange (true);
            // A move from another thread (a host's automation on its audio thread) cannot start a
            // timer: the processor's own tick hands it on (wakeIfWaiting).
            if (juce::MessageManager::existsAndIsCurrentThread())
                wake();
            return;
        }
    }
}

void Engine::wake()
{
    if (isTimerRunning())
        return;
    // The first tick after a rest measures no time, like the first tick of all: a long rest is no step.
    lastTickMs = 0.0;
    startTimer (tickMs);
}

void Engine::wakeIfWaiting()
{
    bool waiting = resync.load();
    for (const auto& d : dirty)
        waiting = waiting || d.load();
    if (waiting)
        wake();
}

bool Engine::atRest() const
{
    if (touching || mouseHeld || resync.load() || (isDriveOn() && isOn()))
        return false;
    for (const auto& d : dirty)
        if (d.load())
            return false;
    return true;
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (padType))
    {
        ++changeCount;
        wake();
    }
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padType))
    {
        ++changeCount;
        wake();
    }
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padType))
    {
        ++changeCount;
        wake();
    }
}

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    resync.exchange (true);
    ++changeCount;
    wake();
}

// ---------------------------------------------------------------------------------------------
// The tick

void Engine::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, 0.25, (now - lastTickMs) / 1000.0) : 0.0;
    lastTickMs = now;

    if (resync.exchange (false))
    {
        // The state was replaced: drop the touch (its gestures end, its targets stay where they
        // are) and take the axes as they now stand, so nothing jumps.
        endTouch();
        for (size_t a = 0; a < 4; ++a)
        {
            dirty[a].exchange (false);
            lastValues[a] = axisValue ((int) a);
        }
        driveAnchor = { lastValues[0], lastValues[1] };
    }

    ensureSetup();
    followAxes();

    if (isDriveOn() && ! mouseHeld && isOn())
    {
        driveStep (dt);
        return;
    }

    if (touching && ! mouseHeld && juce::Time::getMillisecondCounter() - lastChangeMs >= 401u)
        endTouch();

    // Nothing moves and nothing waits: the tick sleeps until something wakes it.
    if (atRest())
        stopTimer();
}

void Engine::followAxes()
{
    std::array<bool, 4> changed {};
    bool anyChanged = false;
    for (size_t a = 0; a < 4; ++a)
    {
        if (! dirty[a].exchange (false))
            continue;
        const float v = axisValue ((int) a);
        if (std::abs (v - lastValues[a]) > 1.0e-6f)
        {
            lastValues[a] = v;
            changed[a] = anyChanged = true;
        }
    }

    if (! anyChanged)
        return;
    ++changeCount;
    if (! isOn())
        return;
    lastChangeMs = juce::Time::getMillisecondCounter();
    beginTouch();

    if (! isCorners())
    {
        for (int a = 0; a < 4; ++a)
        {
            const int t = axisTarget (a);
            if (changed[(size_t) a] && t >= 0)
                setup.params[(size_t) t]->setValueNotifyingHost (lastValues[(size_t) a]);
        }
    }
    else if (changed[0] || changed[1])
    {
        blendCorners();
    }
}

void Engine::blendCorners()
{
    const float x = lastValues[0], y = lastValues[1];
    const std::array<float, 4> weights { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };

    std::array<int, 4> targets {};
    for (int i = 0; i < 4; ++i)
        targets[(size_t) i] = cornerTarget (i);

    for (size_t i = 0; i < 4; ++i)
    {
        const int t = targets[i];
        if (t < 0 || std::find (targets.begin(), targets.begin() + (long) i, t) != targets.begin() + (long) i)
            continue;

        auto* param = setup.params[(size_t) t];
        float start = param->getValue();
        for (const auto& [index, value] : touched)
            if (index == t)
                start = value;

        float v = start;
        for (size_t k = 0; k < 4; ++k)
        {
            if (targets[k] != t)
                continue;
            const float goal = cornerDown ((int) k) ? 0.0f : 1.0f;
            v += (goal - start) * weights[k];
        }
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
    }
}

// ---------------------------------------------------------------------------------------------
// Touch and pointer

void Engine::beginTouch()
{
    if (touching)
        return;

    touching = true;
    wake();   // the touch ends after a pause, which only the tick notices
    touchOrigin = { axisValue (0), axisValue (1) };
    touched.clear();

    for (int slot = 0; slot < 4; ++slot)
    {
        const int t = target (slot);
        if (t < 0)
            continue;
        bool seen = false;
        for (const auto& entry : touched)
            seen = seen || entry.first == t;
        if (seen)
            continue;

        auto* param = setup.params[(size_t) t];
        touched.emplace_back (t, param->getValue());
        param->beginChangeGesture();
    }
}

void Engine::endTargetGestures()
{
    touching = false;
    for (const auto& entry : touched)
        setup.params[(size_t) entry.first]->endChangeGesture();
    touched.clear();
}

void Engine::endTouch()
{
    if (! touching)
        return;
    endTargetGestures();
    ++changeCount;
}

void Engine::pointerPressed()
{
    if (mouseHeld || ! isOn())
        return;

    mouseHeld = true;
    beginTouch();
    for (auto* p : axisParams)
        if (p != nullptr)
            p->beginChangeGesture();
}

void Engine::writeAxis (int axis, float value)
{
    if (auto* p = axisParams[(size_t) axis])
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void Engine::pointerReleased()
{
    if (! mouseHeld)
        return;

    // The targets follow the dot on the tick; a release that comes before it (a tap delivered as press
    // and release at once, a busy message thread) lets them catch up first, or HOLD would keep them
    // where they were and the next tick would move them after the touch has ended.
    if (isHold() && ! isDriveOn())
        followAxes();

    mouseHeld = false;
    for (auto* p : axisParams)
        if (p != nullptr)
            p->endChangeGesture();

    if (isDriveOn())
    {
        // The figure carries on around the place where the dot was let go.
        driveAnchor = { axisValue (0), axisValue (1) };
        phase = 0.0;
        driftQuarter = -1;
        endTouch();
        return;
    }

    const bool hold = isHold();
    if (! touching)
        return;

    touching = false;
    for (const auto& [index, start] : touched)
    {
        auto* param = setup.params[(size_t) index];
        if (! hold)
            param->setValueNotifyingHost (start);
        param->endChangeGesture();
    }

    if (! hold)
    {
        // The targets are already back, so the returning dot must not move them again: write it
        // unheard and take its new place as the last one acted on.
        for (size_t a = 0; a < 2; ++a)
        {
            if (axisParams[a] == nullptr)
                continue;
            writing.store (true, std::memory_order_relaxed);
            axisParams[a]->setValueNotifyingHost (touchOrigin[a]);
            writing.store (false, std::memory_order_relaxed);
            dirty[a].exchange (false);
            lastValues[a] = axisParams[a]->getValue();
        }
    }

    touched.clear();
    ++changeCount;
}

// ---------------------------------------------------------------------------------------------

juce::String Engine::valueText (int targetIndex, float value) const
{
    if (targetIndex < 0 || targetIndex >= (int) setup.params.size() || setup.params[(size_t) targetIndex] == nullptr)
        return {};

    const auto* param = setup.params[(size_t) targetIndex];
    auto text = param->getText (value, 12).trim();
    const auto label = param->getLabel().trim();
    if (label.isNotEmpty() && ! text.endsWithIgnoreCase (label))
        text << " " << label;
    return text;
}

} // namespace velk::pad

/*
 * Shows a list of factory parts under their kind headings, followed by the user's own parts, and
 * draws two small gauges beside a part's name. reload builds the factory rows at once and starts a
 * Loader for the files. Its thread leaves parts in a locked queue and wakes handleAsyncUpdate,
 * which moves them into rows. The rows belong to the message thread; the worker touches just the
 * Loader's own members. Clicks and Return go through partRow, which filters out headings, and
 * leave through onPick or onOpen.
 */
#include "ui/views/DrawerView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{
namespace
{
const LookAndFeel* ourLook (juce::LookAndFeel& candidate) { return dynamic_cast<const LookAndFeel*> (&candidate); }
juce::Font textFont (const LookAndFeel* look, float h) { return look != nullptr ? look->font (h) : juce::Font (h); }
juce::Font dataFont (const LookAndFeel* look, float h) { return look != nullptr ? look->data (h) : juce::Font (h); }

// The tracks are painted 36 pixels wide and the marker 2, so 34 is the last offset that keeps the
// marker on its track.
constexpr int gaugeTrack = 34;

// The amplitude-weighted mean of one quantity over the part's modes whose frequency, amplitude, decay
// and that quantity are all numbers, or nothing when the part has no such mode.
template <typename Of>
bool weightedMean (const Part& part, Of of, double& mean)
{
    // The stored count is clamped because it indexes fixed arrays.
    const int count = std::clamp (part.numModes, 0, Part::maxModes);
    double sum = 0.0, weight = 0.0;
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        const double a = part.amp[i], value = of (i);
        const double hz = (double) part.fundamental * (double) part.ratio[i];
        // One NaN or infinite term would spoil the whole sum, so such a mode is left out of both
        // the sum and the weight. This also drops a mode at 0 Hz for brightness, whose logarithm
        // is minus infinity.
        if (! std::isfinite (a) || ! std::isfinite (value) || ! std::isfinite (hz) || ! std::isfinite (part.decay[i]))
            continue;
        sum += a * value;
        weight += a;
        ++used;
    }
    if (used == 0)
        return false;
    // The tiny addend keeps the division finite when the amplitudes are all zero; the mean is then
    // 0, which both gauges draw at their left end.
    mean = sum / (1.0e-9 + weight);
    return true;
}
const juce::String dropHint ("  DROP A RECORDING ON THE BENCH");

// paintListBoxItem recognises this heading by its text to place the skipped count, so reload must
// build the row from the same constant.
const juce::String myPartsHeader ("MY PARTS");

juce::String skippedText (int files)
{
    return juce::String (files) + (files == 1 ? " UNREADABLE FILE SKIPPED" : " UNREADABLE FILES SKIPPED");
}
} // namespace

// Reads the files in order on its own thread, each part handed over as soon as it is read; the drawer
// takes them on the message thread. Destroying it stops the reading after the file at hand.
struct DrawerView::Loader
{
    Loader (juce::Array<juce::File> files, std::function<bool (const juce::File&, NamedPart&)> read,
            juce::AsyncUpdater& wake)
        : thread ([this, files = std::move (files), read = std::move (read), &wake] {
              for (const auto& file : files)
              {
                  // The flag is looked at between files, so a read already under way runs to its
                  // end. Relaxed order is enough: the flag guards no other data, and the join does
                  // the synchronising.
                  if (stop.load (std::memory_order_relaxed))
                      break;
                  NamedPart part;
                  // Reading happens outside the lock, so take on the message thread doesn't wait
                  // for a file. Without a read function every file counts as skipped.
                  const bool wasRead = read && read (file, part);
                  {
                      const std::lock_guard<std::mutex> hold (lock);
                      if (wasRead)
                          ready.push_back (std::move (part));
                      else
                          ++skipped;
                  }
                  wake.triggerAsyncUpdate();
              }
              {
                  const std::lock_guard<std::mutex> hold (lock);
                  // Set under the lock after the last part is queued, so a take that sees it also
                  // gets the remaining parts and the Loader can be dropped.
                  done = true;
              }
              wake.triggerAsyncUpdate();
          })
    {
    }

    ~Loader()
    {
        stop.store (true, std::memory_order_relaxed);
        wait();
    }

    void wait()
    {
        // The check allows a second call: finishLoading waits here, and the destructor then waits
        // again.
        if (thread.joinable())
            thread.join();
    }

    // The parts read since the last call, whether every file has been read, and how many could not be.
    std::vector<NamedPart> take (bool& finished, int& unreadable)
    {
        const std::lock_guard<std::mutex> hold (lock);
        finished = done;
        // This is the running total, unlike the parts, which are handed over once and leave the
        // queue empty.
        unreadable = skipped;
        return std::exchange (ready, {});
    }

private:
    std::mutex lock;
    std::vector<NamedPart> ready;
    int skipped = 0;
    bool done = false;
    std::atomic<bool> stop { false };
    std::thread thread;   // last: it starts once everything it uses is there
};

DrawerView::DrawerView()
    : readPart ([] (const juce::File& file, NamedPart& part) { return loadPartFile (file, part); })
{
    list.setModel (this);
    list.setRowHeight (20);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);
    addAndMakeVisible (list);
}

DrawerView::~DrawerView()
{
    // The thread is joined first because it can post wake-ups until it ends; cancelling before
    // that could leave one pending for a destroyed object.
    loader.reset();
    cancelPendingUpdate();
    list.setModel (nullptr);
}

void DrawerView::reload (const juce::Array<juce::File>& files)
{
    // Joins the previous thread before the rows are cleared, so this can block for the rest of one
    // file. Parts it had queued but not delivered are dropped with it.
    loader.reset();
    cancelPendingUpdate();

    rows.clear();
    juce::String last;
    for (const auto& factory : getFactoryParts())
    {
        // A heading is added whenever the kind changes from the part before, so the factory parts
        // must come grouped by kind; a kind that returned later would get a second heading.
        if (factory.kind != last)
        {
            rows.push_back ({ true, factory.kind, {} });
            last = factory.kind;
        }
        rows.push_back ({ false, {}, factory });
    }

    skipped = 0;
    rows.push_back ({ true, myPartsHeader, {} });
    if (files.isEmpty())
        rows.push_back ({ true, dropHint, {} });
    else
        loader = std::make_unique<Loader> (files, readPart, static_cast<juce::AsyncUpdater&> (*this));

    list.updateContent();
    list.repaint();
}

void DrawerView::handleAsyncUpdate()
{
    // The thread posts one last wake-up after setting done, and it may arrive when an earlier call
    // has already dropped the loader.
    if (loader == nullptr)
        return;
    bool finished = false;
    int unreadable = 0;
    auto parts = loader->take (finished, unreadable);
    for (auto& part : parts)
        rows.push_back ({ false, {}, std::move (part) });
    if (finished)
    {
        loader.reset();
        // The last row always exists, since reload ends the factory rows with the MY PARTS heading
        // and parts are appended behind it.
        if (rows.back().header)   // MY PARTS got nothing
            rows.push_back ({ true, dropHint, {} });
    }
    const bool newlySkipped = unreadable != skipped;
    skipped = unreadable;
    // The parts were moved from, but the vector keeps its size, so this still tells whether rows
    // were added. A new skipped count adds no row yet changes the heading, hence the repaint.
    if (! parts.empty() || finished || newlySkipped)
    {
        list.updateContent();
        list.repaint();
    }
}

void DrawerView::finishLoading()
{
    if (loader == nullptr)
        return;
    // Blocks until the files are read, then does the pending update's work directly, so the rows
    // are complete on return.
    loader->wait();
    cancelPendingUpdate();
    handleAsyncUpdate();
}

const DrawerView::Row* DrawerView::partRow (int row) const
{
    // Headings and out-of-range rows both give null. The pointer leads into rows and goes stale
    // once reload or handleAsyncUpdate changes them.
    if (row < 0 || row >= (int) rows.size() || rows[(size_t) row].header)
        return nullptr;
    return &rows[(size_t) row];
}

int DrawerView::getNumRows() { return (int) rows.size(); }

void DrawerView::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (const auto* r = partRow (row); r != nullptr && onPick)
        onPick (r->part);
}

void DrawerView::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (const auto* r = partRow (row); r != nullptr && onOpen)
        onOpen (r->part);
}

void DrawerView::returnKeyPressed (int lastRowSelected)
{
    if (const auto* r = partRow (lastRowSelected); r != nullptr && onOpen)
        onOpen (r->part);
}

bool DrawerView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::returnKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || mods.isCommandDown())
        return false;
    // The lowest selected row; a selection that lies beyond the rows (they were reloaded) is nothing.
    const auto selected = list.getSelectedRows();
    if (! selected.isEmpty())
        if (const auto* r = partRow (selected[0]); r != nullptr && onOpen)
            onOpen (r->part);
    // A plain Return counts as handled even when no part was opened; with a modifier it is passed
    // on above.
    return true;
}

void DrawerView::paint (juce::Graphics& g)
{
    g.fillAll (currentPalette().well);
}

void DrawerView::paintOverChildren (juce::Graphics& g)
{
    // The list covers the whole view, so the focus frame has to be drawn after it.
    // focusOfChildComponentChanged repaints to make the frame appear and vanish.
    if (! list.hasKeyboardFocus (true))
        return;
    g.setColour (currentPalette().text);
    g.drawRect (getLocalBounds(), 2);
}

void DrawerView::focusOfChildComponentChanged (FocusChangeType)
{
    repaint();
}

void DrawerView::resized()
{
    list.setBounds (getLocalBounds());
}

int DrawerView::gaugeOffset (double value)
{
    // Anything not finite goes to the left end, plus infinity included.
    if (! std::isfinite (value) || value < 0.0)
        return 0;
    if (value > 1.0)
        return gaugeTrack;
    return (int) (value * gaugeTrack);
}

double DrawerView::brightness (const Part& part)
{
    double mean = 0.0;
    const double f = part.fundamental;
    if (! weightedMean (part, [&] (int i) { return std::log2 (f * (double) part.ratio[i]); }, mean))
        return 0.0;
    // Maps the mean log2 frequency so that 32 Hz (5) gives 0 and 16384 Hz (14) gives 1. A single
    // mode at 512 Hz gives (9 - 5) / 9 = 0.44, drawn at offset 15. Values outside 0 to 1 are left
    // to gaugeOffset.
    return (mean - 5.0) / 9.0;
}

double DrawerView::length (const Part& part)
{
    double mean = 0.0;
    if (! weightedMean (part, [&] (int i) { return (double) part.decay[i]; }, mean))
        return 0.0;
    // A logarithmic scale from 0.03 at 0 to 10 at 1: a mean decay of 0.3 gives 1 / 2.52 = 0.40,
    // offset 13. A mean of 0 gives minus infinity, which gaugeOffset turns into 0.
    return std::log10 (mean / 0.03) / std::log10 (10.0 / 0.03);
}

void DrawerView::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    const auto& P = currentPalette();
    const auto* look = ourLook (getLookAndFeel());
    const auto dim = dimTextOnPanel();

    if (r.header)
    {
        g.setFont (dataFont (look, 9.0f));
        g.setColour (dim);
        g.drawText (r.text, juce::Rectangle<int> (8, 0, w - 16, h), juce::Justification::bottomLeft, true);
        // A part file left out without a word would pass for one that was never saved.
        if (skipped > 0 && r.text == myPartsHeader)
        {
            g.setColour (P.warning);
            g.drawText (skippedText (skipped), juce::Rectangle<int> (8, 0, w - 20, h), juce::Justification::bottomRight,
                        true);
        }
        return;
    }

    // Matched by name alone, so parts sharing a name are all marked as current.
    const bool current = getCurrentName && getCurrentName() == r.part.name;
    if (selected)
    {
        g.setColour (P.text.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (0, 0, w, h);
    }
    if (current)
    {
        g.setColour (P.accent);
        g.fillRect (2, 4, 3, h - 8);
    }
    g.setFont (textFont (look, 12.5f));
    g.setColour (current ? P.accent : P.text.withAlpha ((juce::uint8) 0xE0));
    // The name ends at w - 98, six pixels before the first gauge.
    g.drawText (r.part.name, juce::Rectangle<int> (12, 0, w - 110, h), juce::Justification::centredLeft, true);

    const int m = h / 2;
    const int bright = gaugeOffset (brightness (r.part.part));
    const int ring = gaugeOffset (length (r.part.part));
    g.setColour (P.edge.brighter (0.2f));
    g.fillRect (w - 92, m - 4, 36, 2);
    g.fillRect (w - 48, m - 4, 36, 2);
    g.setColour (P.text.withAlpha ((juce::uint8) 0xB2));
    g.fillRect (w - 92 + bright, m - 6, 2, 6);
    g.fillRect (w - 48 + ring, m - 6, 2, 6);
    g.setFont (dataFont (look, 7.5f));
    g.setColour (dim);
    g.drawText ("BRIGHT", juce::Rectangle<int> (w - 92, m, 36, 9), juce::Justification::centredLeft, false);
    g.drawText ("LONG", juce::Rectangle<int> (w - 48, m, 36, 9), juce::Justification::centredLeft, false);
}

} // namespace velk::morvast::ui

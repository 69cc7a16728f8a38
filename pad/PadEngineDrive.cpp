// The pad engine's DRIVE: the dot (X and Y) follows a figure around an anchor, one turn every
// few beats, locked to the song position while the transport plays, free-running otherwise.

#include "pad/PadEngine.h"
#include "sound/Pi.h"

#include <cmath>

namespace velk::pad
{

void Engine::setDrive (bool on)
{
    if (on == isDriveOn())
        return;

    if (on)
    {
        driveAnchor = { axisValue (0), axisValue (1) };
        phase = 0.0;
        driftQuarter = -1;
    }
    else
    {
        endTouch();
    }
    set ("drive", on);
}

void Engine::driveStep (double dtSeconds)
{
    const double beats = driveBeats (driveRate());

    double tempo = bpm.load (std::memory_order_relaxed);
    if (! std::isfinite (tempo) || tempo <= 1.0)
        tempo = 120.0;
    const double songPosition = position.load (std::memory_order_relaxed);

    double phi;
    if (playing.load (std::memory_order_relaxed) && std::isfinite (songPosition))
    {
        phi = songPosition / beats;
    }
    else
    {
        phase = wrapDrivePhase (phase + dtSeconds * tempo / 60.0 / beats);
        phi = phase;
    }
    phi = wrapDrivePhase (phi);

    const int shape = clampDriveShape (driveShape());
    const float size = driveSize();
    DrivePoint dot;

    if (shape == driftShape)
    {
        // Quarter turns are counted on a phase wrapped to be non-negative, so a pre-roll's
        // quarter -1 is never taken for "no goal yet".
        constexpr double span = 1048576.0;
        const double quarters = 4.0 * (phi - span * std::floor (phi / span));
        const int q = (int) std::floor (quarters);

        if (q != driftQuarter)
        {
            driftFrom = driftQuarter < 0 ? driveAnchor : driftTo;
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            driftTo = { juce::jlimit (0.0f, 1.0f, driveAnchor[0] + size / 2.0f * (2.0f * r1 - 1.0f)),
                        juce::jlimit (0.0f, 1.0f, driveAnchor[1] + size / 2.0f * (2.0f * r2 - 1.0f)) };
            driftQuarter = q;
        }

        const float e = 0.5f - 0.5f * std::cos (morvast::piFloat * (float) (quarters - (double) q));
        dot = { driftFrom[0] + e * (driftTo[0] - driftFrom[0]),
                driftFrom[1] + e * (driftTo[1] - driftFrom[1]) };
    }
    else
    {
        dot = drivePoint (shape, phi, size, driveAnchor[0], driveAnchor[1]);
    }

    writeAxis (0, dot.x);
    writeAxis (1, dot.y);
}

} // namespace velk::pad

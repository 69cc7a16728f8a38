#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test process gets a scratch HOME, so no test reads or writes the real user's folders.
int main (int argc, char** argv)
{
    char home[] = "/tmp/velk-test-home-XXXXXX";
    const bool scratch = mkdtemp (home) != nullptr;
    if (scratch)
        setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    if (scratch)
        juce::File (home).deleteRecursively();
    return result;
}

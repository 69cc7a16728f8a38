/*
 * Runs the generator program into a temporary file and compares its bytes with the stored text, so
 * changing one without the other fails.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The committed factory-part texts are exactly what the generator makes from its models.
TEST (FactoryPartGenerator, CommittedTextsMatchTheGenerator)
{
    const juce::File generator (VELK_PARTGEN);
    ASSERT_TRUE (generator.existsAsFile()) << VELK_PARTGEN;

    const auto out = juce::File::createTempFile (".inc");
    juce::ChildProcess process;
    // Flags of 0 capture no output, so the generator cannot stall on an unread pipe.
    ASSERT_TRUE (process.start (juce::StringArray { generator.getFullPathName(), out.getFullPathName() }, 0));
    ASSERT_TRUE (process.waitForProcessToFinish (300000));
    ASSERT_EQ (process.getExitCode(), 0u);

    const juce::File committed (juce::String (VELK_SOURCE_DIR) + "/sound/FactoryPartTexts.inc");
    juce::MemoryBlock made, stored;
    ASSERT_TRUE (out.loadFileAsData (made));
    ASSERT_TRUE (committed.loadFileAsData (stored));
    out.deleteFile();
    // Two empty files would compare equal, so a size floor comes first.
    EXPECT_GT (made.getSize(), 100000u);
    EXPECT_TRUE (made == stored) << "sound/FactoryPartTexts.inc is stale: build the target regenerate_factory_parts";
}

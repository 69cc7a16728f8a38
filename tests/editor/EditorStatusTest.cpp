#include <gtest/gtest.h>

#include "app/VelkMorvastPlugin.h"
#include "editor/VelkMorvastEditor.h"
#include "support/ProcessorFixture.h"

// The editor installs the processor's status sink while it lives and empties it when it closes, so no
// status text ever reaches a deleted window.
TEST (EditorStatus, SinkLivesAsLongAsTheEditor)
{
    auto p = velk::test::makeProcessor<VelkMorvastPlugin>();
    EXPECT_FALSE (inside (*p).onStatus);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        auto* ours = dynamic_cast<VelkMorvastEditor*> (editor.get());
        ASSERT_NE (ours, nullptr);
        ASSERT_TRUE (inside (*p).onStatus);
        inside (*p).onStatus ("MIDI  |  PAD 3");
        EXPECT_EQ (ours->getStatusText(), "MIDI  |  PAD 3");
        EXPECT_EQ (editor->getWidth(), 1180);
        EXPECT_EQ (editor->getHeight(), 760);
    }
    EXPECT_FALSE (inside (*p).onStatus);
}

// Renders the editor into PNG files without a sound card: the processor plays the first kit's pattern
// offline so the window shows live data, then the editor is painted in each skin.
// Usage: velk_screenshot <folder>

#include <cstdio>

#include <juce_audio_processors/juce_audio_processors.h>

#include "app/VelkMorvastPlugin.h"
#include "editor/VelkMorvastEditor.h"
#include "processor/VelkMorvastProcessor.h"
#include "ui/look/Skin.h"

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

void play (VelkMorvastProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: velk_screenshot <folder>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot make %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<VelkMorvastPlugin>();
    processor->prepareToPlay (48000.0, 512);
    processor->loadFactoryPreset (1);
    processor->setPlaying (true);
    processor->selectPad (2);

    int failures = 0;
    for (auto [skin, name] : { std::pair { velk::morvast::ui::Skin::bench, "editor-bench.png" },
                               std::pair { velk::morvast::ui::Skin::velk, "editor-velk.png" } })
    {
        std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
        auto* editor = dynamic_cast<VelkMorvastEditor*> (created.get());
        velk::morvast::ui::currentSkin() = skin;
        editor->lookAndFeel.applyColours();
        editor->layoutContent();   // the header follows the logo, whose width is the skin's heading font
        play (*processor, 200);   // a bar or so of the pattern: voices sound, the meters move
        editor->timerCallback();
        editor->showStatus ("KIT  |  " + processor->getScore().presetName);
        auto& content = editor->content;
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (name);
        if (writePng (image, file))
            std::printf ("%s\n", file.getFullPathName().toRawUTF8());
        else
            ++failures;
    }
    processor.reset();
    return failures == 0 ? 0 : 1;
}

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookAndFeel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;

namespace
{
enum class Maker { font, heading, data };

struct FontRow
{
    const char* name;
    Skin skin;
    Maker maker;
    float asked;
    float height;
    float kerning;
    const char* typeface;   // nullptr: the default monospaced one
};

juce::Font make (const LookAndFeel& lnf, Maker maker, float h)
{
    switch (maker)
    {
        case Maker::font: return lnf.font (h);
        case Maker::heading: return lnf.heading (h);
        case Maker::data: return lnf.data (h);
    }
    return {};
}
} // namespace

class FontTable : public ::testing::TestWithParam<FontRow> {};

TEST_P (FontTable, HeightKerningAndTypeface)
{
    const auto row = GetParam();
    velk::test::SkinScope scope (row.skin);
    LookAndFeel lnf;
    const auto f = make (lnf, row.maker, row.asked);

    EXPECT_FLOAT_EQ (f.getHeight(), row.height);
    EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), row.kerning);
    if (row.typeface != nullptr)
    {
        // Neither typeface is installed on the system: these names come from the embedded files.
        EXPECT_EQ (f.getTypefaceName(), juce::String (row.typeface));
        ASSERT_NE (f.getTypefacePtr(), nullptr);
        EXPECT_EQ (f.getTypefacePtr()->getName(), juce::String (row.typeface));
    }
    else
    {
        EXPECT_EQ (f.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    }
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, FontTable, ::testing::Values (
    FontRow { "font12", Skin::bench, Maker::font, 12.0f, 14.0f, 0.06f, "Saira Condensed" },
    FontRow { "font12_5", Skin::bench, Maker::font, 12.5f, 14.0f, 0.06f, "Saira Condensed" },
    FontRow { "font13_5", Skin::velk, Maker::font, 13.5f, 14.0f, 0.06f, "Saira Condensed" },
    FontRow { "font15_5", Skin::bench, Maker::font, 15.5f, 15.5f, 0.06f, "Saira Condensed" },
    FontRow { "headingBench", Skin::bench, Maker::heading, 10.5f, 8.658009f, 0.2f, "Syncopate" },
    FontRow { "headingBenchLarge", Skin::bench, Maker::heading, 20.0f, 14.4f, 0.2f, "Syncopate" },
    FontRow { "headingVelk", Skin::velk, Maker::heading, 10.5f, 14.0f, 0.06f, "Saira Condensed" },
    FontRow { "headingVelkLarge", Skin::velk, Maker::heading, 20.0f, 20.0f, 0.06f, "Saira Condensed" },
    FontRow { "data9", Skin::bench, Maker::data, 9.0f, 10.0f, 0.0f, nullptr },
    FontRow { "data12", Skin::velk, Maker::data, 12.0f, 12.0f, 0.0f, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

// The display typeface is freed with the look and feel that made it, not by a static destroyed after the
// framework's font machinery has shut down.
TEST (LookAndFeel, SyncopateTypefaceGoesWithTheLookAndFeel)
{
    velk::test::SkinScope scope (Skin::bench);
    juce::Typeface::Ptr kept;
    {
        auto lnf = std::make_unique<LookAndFeel>();
        kept = lnf->heading (10.5f).getTypefacePtr();
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getName(), "Syncopate");
        EXPECT_GT (kept->getReferenceCount(), 1);
        // The same typeface serves every later heading.
        EXPECT_EQ (lnf->heading (14.0f).getTypefacePtr(), kept);
    }
    EXPECT_EQ (kept->getReferenceCount(), 1);
}

// Made the default look and feel, it is no longer the default once it is gone.
TEST (LookAndFeel, GivesUpBeingTheDefaultWhenDestroyed)
{
    {
        LookAndFeel lnf;
        juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lnf);
        // Fonts by name find the embedded typeface through the default look and feel.
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), "Saira Condensed");
    }
    EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// A menu's section header is set in the menu's own typeface: asking the framework for a bold cut of an
// embedded typeface finds none and falls back to a system face.
TEST (LookAndFeel, MenuSectionHeaderKeepsTheMenuTypeface)
{
    velk::test::SkinScope scope (Skin::velk);
    LookAndFeel lnf;
    const juce::Rectangle<int> area (0, 0, 240, 24);
    auto draw = [&] (auto paint) {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        paint (g);
        return image;
    };
    auto header = draw ([&] (juce::Graphics& g) { lnf.drawPopupMenuSectionHeader (g, area, "KITS"); });
    auto menuFace = draw ([&] (juce::Graphics& g) {
        g.setColour (lnf.findColour (juce::PopupMenu::headerTextColourId));
        g.setFont (lnf.getPopupMenuFont());
        g.drawFittedText ("KITS", area.getX() + 12, area.getY(), area.getWidth() - 16,
                          (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
    });

    int differing = 0, inked = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            inked += header.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            differing += header.getPixelAt (x, y) != menuFace.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_GT (inked, 20);
    EXPECT_EQ (differing, 0);
}

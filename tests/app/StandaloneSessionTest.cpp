#include <gtest/gtest.h>

#include "app/StandaloneSession.h"
#include "processor/StateText.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/SafeFileName.h"
#include "support/HostileXml.h"
#include "support/BareProcessor.h"
#include "support/MessagePump.h"

#include <cmath>
#include <cstdio>
#include <tuple>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using velk::morvast::StandaloneSession;

// The standalone's session file: read bounded, written whole or not at all, a damaged one kept aside,
// and the framework's own layout kept, so a session an earlier version wrote still loads.

namespace
{
juce::File sessionFile()
{
    return StandaloneSession::defaultFile ("VELK MORVAST");
}

// What the framework's standalone window and holder store.
void fillLikeTheWrapper (juce::PropertySet& set, const juce::String& sound)
{
    set.setValue ("filterState", sound);
    set.setValue ("shouldMuteInput", true);
    set.setValue ("windowX", 120);
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "out & \"more\"");
    set.setValue ("audioSetup", &setup);
}

// Builds a session on the file on another thread: a read that waits (a FIFO's open) fails the test
// instead of hanging it.
std::unique_ptr<StandaloneSession> openWithin (int ms)
{
    auto opening = std::async (std::launch::async, [] { return std::make_unique<StandaloneSession> (sessionFile()); });
    if (opening.wait_for (std::chrono::milliseconds (ms)) != std::future_status::ready)
    {
        // Lets a reader waiting for a FIFO's writer go, so that the failing test still ends.
        const int fd = ::open (sessionFile().getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
        opening.wait();
        return nullptr;
    }
    return opening.get();
}

class StandaloneSessionFile : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        for (const auto& f : sessionFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "VELK MORVAST*"))
            f.deleteFile();
        sessionFile().deleteFile();
    }
};
} // namespace

TEST_F (StandaloneSessionFile, SessionOfTheFrameworksFileLoadsAndComesBackInItsLayout)
{
    EXPECT_EQ (sessionFile().getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/.config/VELK MORVAST.settings");

    // Written by the framework's properties file, as the standalone did so far.
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "VELK MORVAST";
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        juce::PropertiesFile framework (options);
        ASSERT_EQ (framework.getFile(), sessionFile());
        fillLikeTheWrapper (framework, "c291bmQ=");
        ASSERT_TRUE (framework.save());
    }

    StandaloneSession session (sessionFile());
    EXPECT_EQ (session.getValue ("filterState"), "c291bmQ=");
    EXPECT_TRUE (session.getBoolValue ("shouldMuteInput"));
    EXPECT_EQ (session.getIntValue ("windowX"), 120);
    const auto setup = session.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "out & \"more\"");

    // Written back: the same layout, which the framework's reader (an earlier version) reads again.
    session.setValue ("windowX", 240);
    ASSERT_TRUE (session.save());
    juce::PropertiesFile::Options options;
    options.applicationName = "VELK MORVAST";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    juce::PropertiesFile reread (options);
    EXPECT_EQ (reread.getIntValue ("windowX"), 240);
    EXPECT_EQ (reread.getValue ("filterState"), "c291bmQ=");
    const auto setupAgain = reread.getXmlValue ("audioSetup");
    ASSERT_NE (setupAgain, nullptr);
    EXPECT_EQ (setupAgain->getStringAttribute ("deviceType"), "ALSA");
    EXPECT_TRUE (sessionFile().loadFileAsString().contains ("<DEVICESETUP"));
}

// A disk too full for the whole file: the old session stays as it was, byte for byte, the status line
// says the session was not saved, and the next start restores the old session.
TEST_F (StandaloneSessionFile, ShortWriteKeepsTheOldSession)
{
    {
        StandaloneSession first (sessionFile());
        fillLikeTheWrapper (first, "b2xk");
        ASSERT_TRUE (first.save());
    }
    juce::MemoryBlock before;
    ASSERT_TRUE (sessionFile().loadFileAsData (before));

    juce::StringArray statuses;
    {
        StandaloneSession session (sessionFile());
        session.onStatus = [&statuses] (const juce::String& text) { statuses.add (text); };
        session.setValue ("filterState", juce::String::repeatedString ("bmV3", 8000));
        const velk::morvast::ScopedDiskRoom room ((juce::int64) before.getSize() + 100);
        EXPECT_FALSE (session.save());
    }
    EXPECT_EQ (statuses, juce::StringArray ("SESSION  |  NOT SAVED"));

    juce::MemoryBlock after;
    ASSERT_TRUE (sessionFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    StandaloneSession next (sessionFile());
    EXPECT_EQ (next.getValue ("filterState"), "b2xk");
    EXPECT_EQ (next.getIntValue ("windowX"), 120);
}

// A session file that is a FIFO, or nested far too deep, gives the defaults at once; a damaged one is
// kept beside itself at the start, which the start says, and the first write then replaces it.
TEST_F (StandaloneSessionFile, SpecialOrHostileFilesGiveTheDefaultsAtOnce)
{
    ASSERT_TRUE (sessionFile().getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (sessionFile().getFullPathName().toRawUTF8(), 0600), 0);
    {
        const auto session = openWithin (2000);
        ASSERT_NE (session, nullptr) << "the read waited for the FIFO";
        EXPECT_EQ (session->getAllProperties().size(), 0);
    }
    sessionFile().deleteFile();

    const int levels = 200000;
    const auto nested = "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"x\">", levels)
                      + juce::String::repeatedString ("</VALUE>", levels) + "</PROPERTIES>";
    auto cases = velk::test::hostileXmlTexts ("<PROPERTIES>", "PROPERTIES");
    cases.push_back ({ "200,000 levels", nested });
    cases.push_back ({ "cut short", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"filterState\" val=\"c29" });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clear();
        ASSERT_TRUE (sessionFile().replaceWithText (c.text));
        const auto written = sessionFile().loadFileAsString();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto session = openWithin (10000);
        ASSERT_NE (session, nullptr);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ (session->getAllProperties().size(), 0);
        const auto kept = sessionFile().getSiblingFile ("VELK MORVAST.damaged.settings");
        EXPECT_EQ (kept.loadFileAsString(), written);
        EXPECT_EQ (session->takeStartNote(), "SESSION  |  UNREADABLE FILE KEPT AS VELK MORVAST.DAMAGED.SETTINGS");
        EXPECT_EQ (session->takeStartNote(), "");

        juce::StringArray statuses;
        session->onStatus = [&statuses] (const juce::String& text) { statuses.add (text); };
        session->setValue ("filterState", "bmV3");
        ASSERT_TRUE (session->save());
        EXPECT_EQ (kept.loadFileAsString(), written);
        EXPECT_EQ (statuses, juce::StringArray()) << "said once, at the start";
        EXPECT_FALSE (sessionFile().getSiblingFile ("VELK MORVAST.damaged 2.settings").exists());
        EXPECT_EQ (StandaloneSession (sessionFile()).getValue ("filterState"), "bmV3");
    }
}

// Changes are written by themselves a moment later (a device change while the app runs), once.
TEST_F (StandaloneSessionFile, ChangesAreWrittenAMomentLater)
{
    StandaloneSession session (sessionFile());
    session.setValue ("shouldMuteInput", false);
    EXPECT_FALSE (sessionFile().exists());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3500);
    EXPECT_FALSE (StandaloneSession (sessionFile()).getBoolValue ("shouldMuteInput", true));
}

// A session that could not be written is said again at the next start, which then holds the session
// written before it; a later write that succeeds leaves nothing to say.
TEST_F (StandaloneSessionFile, TheNextStartSaysTheLastSessionWasNotSaved)
{
    {
        StandaloneSession first (sessionFile());
        fillLikeTheWrapper (first, "b2xk");
        ASSERT_TRUE (first.save());
        EXPECT_EQ (first.takeStartNote(), "");
    }
    {
        StandaloneSession session (sessionFile());
        session.setValue ("filterState", juce::String::repeatedString ("bmV3", 8000));
        const velk::morvast::ScopedDiskRoom room (sessionFile().getSize() + 100);
        EXPECT_FALSE (session.save());
    }
    {
        StandaloneSession next (sessionFile());
        EXPECT_EQ (next.getValue ("filterState"), "b2xk");
        EXPECT_EQ (next.takeStartNote(), "SESSION  |  THE LAST ONE WAS NOT SAVED: THIS IS THE ONE SAVED BEFORE IT");
        next.setValue ("filterState", "bmV3");
        EXPECT_TRUE (next.save());
    }
    EXPECT_EQ (StandaloneSession (sessionFile()).takeStartNote(), "");
}

namespace
{
// A processor's state whose preset name makes its text `textBytes` long.
juce::MemoryBlock stateOfSize (juce::int64 textBytes)
{
    VelkMorvastProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    const auto rest = (juce::int64) xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8();
    xml->setAttribute ("presetName", juce::String::repeatedString ("A", (int) (textBytes - rest - 64)));
    juce::MemoryBlock sized;
    juce::AudioProcessor::copyXmlToBinary (*xml, sized);
    return sized;
}
} // namespace

// What the instrument writes into its session it reads back: a sound just under the largest state the
// processor takes comes back whole from the file (in the session it is a third larger); a sound beyond it
// is not put in, the status says so, and the file keeps the last sound.
TEST_F (StandaloneSessionFile, SoundUpToTheStateCapComesBackFromTheFile)
{
    const auto block = stateOfSize (velk::morvast::maxStateTextBytes - 4096);
    ASSERT_GT ((juce::int64) block.getSize(), velk::morvast::maxStateTextBytes - 8192);
    ASSERT_LE ((juce::int64) block.getSize(), velk::morvast::maxStateTextBytes + 9);

    VelkMorvastProcessor played;
    played.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_GT (played.getScore().presetName.length(), 8000000) << "the processor took the large state";
    {
        StandaloneSession session (sessionFile());
        fillLikeTheWrapper (session, "b2xk");
        ASSERT_TRUE (session.storeSound (played));
        ASSERT_TRUE (session.save());
    }
    EXPECT_GT (sessionFile().getSize(), (juce::int64) 8 * 1024 * 1024);

    StandaloneSession next (sessionFile());
    EXPECT_EQ (next.takeStartNote(), "");
    juce::MemoryBlock back;
    ASSERT_TRUE (back.fromBase64Encoding (next.getValue ("filterState")));
    VelkMorvastProcessor restored;
    restored.setStateInformation (back.getData(), (int) back.getSize());
    EXPECT_EQ (restored.getScore().presetName, played.getScore().presetName);

    // Beyond what the processor reads back: refused with a word before anything is written.
    struct Oversized : velk::test::BareProcessor
    {
        void getStateInformation (juce::MemoryBlock& b) override { b.setSize ((size_t) velk::morvast::maxStateTextBytes + 10, true); }
    } oversized;
    juce::StringArray statuses;
    next.onStatus = [&statuses] (const juce::String& text) { statuses.add (text); };
    const auto before = sessionFile().getLastModificationTime();
    EXPECT_FALSE (next.storeSound (oversized));
    EXPECT_TRUE (next.save());
    EXPECT_EQ (statuses, juce::StringArray ("SESSION  |  NOT SAVED: THE SOUND IS OVER 8 MB"));
    EXPECT_EQ (sessionFile().getLastModificationTime(), before);
    EXPECT_EQ (StandaloneSession (sessionFile()).getValue ("filterState"), next.getValue ("filterState"));
}

// The sound reaches the file a moment after it changes, with no quit: a knob turned, then a step set.
TEST_F (StandaloneSessionFile, SoundReachesTheFileWithoutAQuit)
{
    VelkMorvastProcessor processor;
    StandaloneSession session (sessionFile());
    session.keepSound ([&processor]() -> juce::AudioProcessor* { return &processor; },
                       [&processor] { return processor.getSoundChanges(); });

    // A knob with a continuous range (a stepped one would land on its nearest step).
    int knobIndex = 0;
    while (processor.getParameters()[knobIndex]->isDiscrete() || processor.getParameters()[knobIndex]->isBoolean())
        ++knobIndex;
    const auto storedSound = [knobIndex] {
        VelkMorvastProcessor restored;
        juce::MemoryBlock block;
        if (block.fromBase64Encoding (StandaloneSession (sessionFile()).getValue ("filterState")) && block.getSize() > 0)
            restored.setStateInformation (block.getData(), (int) block.getSize());
        const auto& row = restored.getScore().pattern.velocity[0];
        return std::tuple (restored.getParameters()[knobIndex]->getValue(), row[1], row[2]);
    };

    auto* knob = processor.getParameters()[knobIndex];
    const float turned = knob->getValue() < 0.5f ? 0.9f : 0.1f;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    knob->setValueNotifyingHost (turned);
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return std::abs (std::get<0> (storedSound()) - knob->getValue()) < 1.0e-6f; }, 8000))
        << "the turned knob did not reach the session file";
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    std::printf ("the knob reached the file in %.0f ms\n", took);
    EXPECT_LT (took, 4000.0);

    processor.setStep (0, 1, processor.getScore().pattern.velocity[0][1] > 0.0f ? 0.0f : 0.8f);
    const auto step = processor.getScore().pattern.velocity[0][1];
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return std::get<1> (storedSound()) == step; }, 8000))
        << "the step did not reach the session file";

    // A click on a step in the window is a drag of one step: written live, noted only as a history step.
    const float dragged = processor.getScore().pattern.velocity[0][2] > 0.0f ? 0.0f : 0.8f;
    processor.beginStepDrag();
    processor.dragStep (0, 2, dragged, VelkMorvastProcessor::StepLane::velocity);
    processor.endStepDrag ("PATTERN  1 STEP 3");
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return std::get<2> (storedSound()) == dragged; }, 8000))
        << "the dragged step did not reach the session file";
}

// A value holding control characters (a state file's name picked in the file dialog) is written so the
// next start reads the session back, with every other value in it.
TEST_F (StandaloneSessionFile, ControlCharactersInAValueStillReadBack)
{
    {
        StandaloneSession session (sessionFile());
        session.setValue ("lastStateFile", juce::String ("/home/take") + juce::String::charToString (1) + "one.xml");
        session.setValue ("windowX", 321);
        ASSERT_TRUE (session.save());
    }
    StandaloneSession again (sessionFile());
    EXPECT_EQ (again.getIntValue ("windowX"), 321);
    EXPECT_EQ (again.getValue ("lastStateFile"), "/home/takeone.xml");
}

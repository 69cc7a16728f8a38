#include <gtest/gtest.h>

#include "processor/StandaloneSession.h"
#include "sound/SafeFileName.h"
#include "support/HostileXml.h"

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
// kept beside itself before the first write replaces it.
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

        juce::StringArray statuses;
        session->onStatus = [&statuses] (const juce::String& text) { statuses.add (text); };
        session->setValue ("filterState", "bmV3");
        ASSERT_TRUE (session->save());
        const auto kept = sessionFile().getSiblingFile ("VELK MORVAST.damaged.settings");
        EXPECT_EQ (kept.loadFileAsString(), written);
        EXPECT_EQ (statuses, juce::StringArray ("SESSION  |  UNREADABLE FILE KEPT AS VELK MORVAST.DAMAGED.SETTINGS"));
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

// The editor's settings file as outside input: what a hand-edited or hostile file opens at, and two
// windows in one process writing it in turn.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EditorRig.h"
#include "support/AllocationCounter.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;

namespace
{
juce::String storedValue (const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return juce::PropertiesFile (VelkMorvastEditor::settingsFile(), options).getValue (key);
}

// Watches a FIFO from another thread: whoever opens it for reading is let go at once (a writer comes
// and goes, so the reader sees its end), and counted.
struct FifoWatch
{
    explicit FifoWatch (const juce::File& fifo)
        : path (fifo.getFullPathName().toStdString()),
          thread ([this] {
              while (! stop.load())
              {
                  const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                  {
                      ++readersSeen;
                      ::close (fd);
                  }
                  std::this_thread::sleep_for (std::chrono::milliseconds (5));
              }
          })
    {
    }

    ~FifoWatch()
    {
        stop.store (true);
        thread.join();
    }

    std::string path;
    std::atomic<bool> stop { false };
    std::atomic<int> readersSeen { 0 };
    std::thread thread;
};
} // namespace

// A settings file nested 200,000 levels deep, a FIFO in its place, or one of 200 MB: the window opens
// at once in the defaults, never reading the FIFO nor the big file whole.
TEST (EditorSettings, HostileFilesOpenTheDefaults)
{
    const auto file = VelkMorvastEditor::settingsFile();
    struct Row
    {
        const char* what;
        std::function<void()> make;
        bool fifo = false;
    };
    const Row rows[] = {
        { "nested", [&] {
              juce::MemoryOutputStream text;
              text << "<PROPERTIES><VALUE name=\"skin\" val=\"0\"/><VALUE name=\"scale\" val=\"1.3\"/>";
              for (int i = 0; i < 200000; ++i)
                  text << "<a>";
              text << "</PROPERTIES>";
              ASSERT_TRUE (file.replaceWithText (text.toString()));
          } },
        { "fifo", [&] { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); }, true },
        { "200 MB", [&] {
              // Sparse: 200 MB long, a few bytes on the disk. What it starts with would set the skin and size.
              ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"skin\" val=\"0\"/>"
                                                 "<VALUE name=\"scale\" val=\"1.3\"/></PROPERTIES><!--"));
              ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 200 * 1024 * 1024), 0);
          } },
    };
    for (const auto& row : rows)
    {
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        row.make();
        currentSkin() = (int) Skin::velk;

        std::optional<FifoWatch> watch;
        if (row.fifo)
            watch.emplace (file);
        std::unique_ptr<EditorRig> rig;
        size_t largest = 0;
        {
            velk::test::NoAllocationScope scope;
            rig = std::make_unique<EditorRig>();
            largest = scope.largestAllocation();
        }
        if (watch)
        {
            EXPECT_EQ (watch->readersSeen.load(), 0) << row.what;
        }
        EXPECT_LT (largest, (size_t) 64 * 1024 * 1024) << row.what;
        EXPECT_EQ (rig->e().getWidth(), 1180) << row.what;
        EXPECT_EQ (rig->e().getHeight(), 760) << row.what;
        EXPECT_EQ (currentSkin(), (int) Skin::bench) << row.what;
    }
    file.deleteFile();
    currentSkin() = (int) Skin::bench;
}

// Files the framework's properties file wrote keep loading: values as attributes, and a value that
// looked like XML kept as an element of its own.
TEST (EditorSettings, FilesOfTheEarlierLayoutLoad)
{
    const auto file = VelkMorvastEditor::settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"skin\" val=\"0\"/>\n"
                                       "  <VALUE name=\"scale\" val=\"1.149999976158142\"/>\n"
                                       "  <VALUE name=\"note\"><KEPT a=\"1\"/></VALUE>\n"
                                       "</PROPERTIES>\n"));
    {
        EditorRig rig;
        EXPECT_EQ (currentSkin(), (int) Skin::velk);
        EXPECT_EQ (rig.e().getWidth(), 1357);
        EXPECT_EQ (rig.e().settings->getValue ("note"), "<KEPT a=\"1\"/>");
        rig.e().writeSetting ("skin", 1);
    }
    EXPECT_EQ (storedValue ("skin"), "1");
    EXPECT_EQ (storedValue ("scale"), "1.149999976158142");
    currentSkin() = (int) Skin::bench;
}

// Two windows in one process pick in turn: every pick is stored, whatever the other window wrote
// meanwhile, and a pick of one setting keeps what the other window picked for the other.
TEST (EditorSettings, TwoWindowsPickingInTurn)
{
    VelkMorvastEditor::settingsFile().deleteFile();
    EditorRig a, b;
    auto pick = [] (EditorRig& rig, int id) { rig.e().viewMenuPicked (VelkMorvastEditor::sizeFactors, id); };

    pick (a, 2);   // VELK
    pick (b, 1);   // BENCH
    pick (a, 2);   // VELK again
    EXPECT_EQ (storedValue ("skin"), "0");

    pick (a, 14);  // 130 %
    pick (b, 12);  // 100 %
    pick (a, 14);  // 130 % again
    EXPECT_EQ (storedValue ("scale"), "1.2999999523162842");

    pick (b, 1);   // BENCH, over the scale A just stored
    EXPECT_EQ (storedValue ("skin"), "1");
    EXPECT_EQ (storedValue ("scale"), "1.2999999523162842");
    currentSkin() = (int) Skin::bench;
}

// A settings file that cannot be read opens the defaults, and is kept beside itself, byte for byte,
// before the first pick writes over it; the status says where it went. A second pick keeps nothing more.
TEST (EditorSettings, ADamagedFileIsKeptBeforeTheFirstPick)
{
    const auto file = VelkMorvastEditor::settingsFile();
    file.getParentDirectory().createDirectory();
    const juce::String damaged ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"skin\" val=\"0/>\n"
                                "  <VALUE name=\"scale\" val=\"1.3\"/>\n</PROPERTIES>\n");
    ASSERT_TRUE (file.replaceWithText (damaged));
    juce::MemoryBlock original;
    ASSERT_TRUE (file.loadFileAsData (original));
    const auto kept = file.getSiblingFile ("VELK MORVAST.damaged.settings");
    {
        EditorRig rig;
        EXPECT_EQ (rig.e().getWidth(), 1180);
        rig.e().viewMenuPicked (VelkMorvastEditor::sizeFactors, 14);   // 130 %
        ASSERT_TRUE (kept.existsAsFile());
        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (kept.loadFileAsData (keptBytes));
        EXPECT_EQ (keptBytes, original);
        EXPECT_EQ (rig.e().getStatusText(), "SETTINGS  |  UNREADABLE FILE KEPT AS VELK MORVAST.DAMAGED.SETTINGS");
        EXPECT_EQ (storedValue ("scale"), "1.2999999523162842");

        rig.e().viewMenuPicked (VelkMorvastEditor::sizeFactors, 12);   // 100 %
        EXPECT_FALSE (file.getSiblingFile ("VELK MORVAST.damaged 2.settings").exists());
        juce::MemoryBlock keptLater;
        ASSERT_TRUE (kept.loadFileAsData (keptLater));
        EXPECT_EQ (keptLater, original);
    }
    currentSkin() = (int) Skin::bench;
}

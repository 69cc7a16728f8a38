#include "editor/VelkMorvastEditor.h"

// The dialogs every later feature asks through. Each is one replaceable member, so tests answer them
// without a window; these defaults show the framework's own dialogs, asynchronously.
velk::morvast::ui::WindowSeams VelkMorvastEditor::sectionSeams()
{
    velk::morvast::ui::WindowSeams seams;
    seams.showStatus = [this] (const juce::String& text) { showStatus (text); };
    seams.showMenu = [this] (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> handler) {
        showMenu (std::move (menu), target, std::move (handler));
    };
    seams.showMenuAt = [this] (juce::PopupMenu menu, juce::Component& target, juce::Point<int> at,
                               std::function<void (int)> handler) {
        showMenu (std::move (menu), target, at, std::move (handler));
    };
    seams.chooseFile = [this] (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save,
                               std::function<void (juce::File)> done) {
        if (chooseFile)
            chooseFile (title, start, patterns, save, std::move (done));
    };
    seams.selectPad = [this] (int pad) { selectPad (pad); };
    seams.togglePadSwitch = [this] (int pad, int slot) { togglePadModule (pad, slot); };
    return seams;
}

void VelkMorvastEditor::wireBenchAndDrawer()
{
    content.addAndMakeVisible (bench);
    // What the bench's body menu and a recording dropped on a body ask of PARTS.
    bench.chooseRecording = [this] (int body) { parts.chooseRecording (body); };
    bench.makePartFrom = [this] (int body, const juce::File& recording) { parts.makePartFrom (body, recording); };
    bench.savePart = [this] (int pad, int body) { return parts.savePart (pad, body); };
}

int VelkMorvastEditor::fileDialogFlags (bool save)
{
    // A save dialog does not warn about an existing file itself: the save asks, in the window's words.
    return (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
           | juce::FileBrowserComponent::canSelectFiles;
}

void VelkMorvastEditor::installDefaultSeams()
{
    // The editor keeps one chooser: a new dialog replaces and deletes the one before it.
    chooseFile = [this] (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save,
                         std::function<void (juce::File)> done) {
        saveDialog.reset();
        fileChooser.reset();
        // The framework's own save dialog would take a "/" typed into a name, at RETURN, for a folder to
        // go into: ours saves the name.
        if (save && ! juce::FileChooser::isPlatformDialogAvailable())
        {
            saveDialog = std::make_unique<velk::morvast::ui::SaveDialog> (title, start, patterns, fileDialogFlags (true));
            saveDialog->launch ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                 done = std::move (done)] (juce::File file) {
                if (safe == nullptr)
                    return;
                safe->saveDialog.reset();
                if (done)
                    done (file);
            });
            return;
        }
        fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns);
        fileChooser->launchAsync (fileDialogFlags (save), [safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                          done = std::move (done)] (const juce::FileChooser& chooser) {
            if (safe == nullptr)
                return;
            const auto file = chooser.getResult();
            safe->fileChooser.reset();
            if (done)
                done (file);
        });
    };

    askYesNo = [this] (const juce::String& question, std::function<void (bool)> done) {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, "VELK MORVAST", question, "YES", "NO", this,
            juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                                  done = std::move (done)] (int result) {
                if (safe != nullptr && done)
                    done (result != 0);
            }));
    };

    askName = [this] (const juce::String& title, const juce::String& initial, std::function<void (juce::String)> done) {
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, this);
        window->addTextEditor ("name", initial);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create (
                                           [safe = juce::Component::SafePointer<VelkMorvastEditor> (this), window,
                                            done = std::move (done)] (int result) {
                                               const auto name = window->getTextEditorContents ("name").trim();
                                               if (safe != nullptr && done && result == 1)
                                                   done (name);
                                           }),
                                 true);
    };
}

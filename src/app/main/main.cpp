// The program's start routine: the application object with its exception handler, the chord
// model's tables, the windows in their order, then the event loop until the
// main window has closed.
#include <QApplication>
#include <exception>
#include <memory>

#include "app/ui/ABOUT.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/ProgramIcon.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/ui/MessageBoxOwner.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "harmony/ChordTemplates.h"
#include "harmony/ui/DebugDisplayUnit.h"
#include "platform/ui/QtMessageBoxes.h"
#include "platform/ui/QtShell.h"

namespace {

// Every event is delivered through the main window's exception handler, so an error in any
// handler is shown once and leads to the close question instead of ending the program.
class TQuorvelApplication final : public QApplication {
 public:
  TQuorvelApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override {
    return DeliverGuarded([&] { return QApplication::notify(Receiver, Event); });
  }
};

}  // namespace

int main(int argc, char** argv) {
  TQuorvelApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  // Every window and the about box show the program's own icon.
  QApplication::setWindowIcon(ProgramIcon());
  // Every box stands above the progress windows, which stay above everything else.
  Platform::InstallQtMessageBoxes([] { return MessageBoxOwner(AudioToMidiForm); });
  Platform::InstallQtShell();

  // The chord model's naming tables and templates are built once, before any window or thread
  // exists.
  InitKordStuff();

  // The windows in their order; they live until the program ends. The main window is freed
  // first, once the event loop has returned: no handler of it can be running then, so its
  // background worker is ended and the song freed with nothing still using them.
  // A main window that cannot be made (its folder cannot be made current, for one) is reported
  // and the program ends instead of running on half-built.
  std::unique_ptr<TAudioToMidiForm> MainWindow;
  try {
    MainWindow = std::make_unique<TAudioToMidiForm>();
  } catch (const std::exception& E) {
    Platform::MessageBoxes().ShowOk(E.what(), "Quorvel");
    return 1;
  }
  AudioToMidiForm = MainWindow.get();
  TDebugDisplayForm DebugDisplayWindow;
  TProgressForm ProgressWindow;
  TProgress2LevelForm Progress2LevelWindow;
  // They open over the main window, which is not their parent: it would free them a second time.
  ProgressWindow.SetOwner(AudioToMidiForm);
  Progress2LevelWindow.SetOwner(AudioToMidiForm);
  TEstimateTuningDlgForm EstimateTuningWindow;
  TAboutBox AboutWindow;
  TSetTimeSigDlg SetTimeSigWindow;
  AudioToMidiForm->show();
  const int Result = QApplication::exec();
  MainWindow.reset();
  return Result;
}

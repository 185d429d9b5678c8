// The started window's look on the demo song, as a new user first sees it: the program's icon,
// the controls of the top panel clear of every frame line, and the scroll thumb in proportion
// to the part of the song shown. A screenshot is saved beside the test program for a person to
// look at; the checks read pixels of grabbed widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/ProgramIcon.h"
#include "app/ui/ProgramIconPixels.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/SampleConversion.h"
#include "harmony/ChordTemplates.h"
#include "platform/Folders.h"
#include "support/DemoSong.h"
#include "support/TempDir.h"
#include "support/ui/WindowFrame.h"

namespace {

// What W paints itself, children left out, on a transparent image the size of W.
QImage OwnPaint(QWidget* W) {
  QImage Img(W->size(), QImage::Format_ARGB32_Premultiplied);
  Img.fill(Qt::transparent);
  W->render(&Img, QPoint(), QRegion(), QWidget::RenderFlags());
  return Img;
}

// The points of Frame's own painting that fall on something Control paints, in the
// coordinates of their common panel.
int Crossings(QWidget* Frame, QWidget* Control, QWidget* Panel) {
  const QImage F = OwnPaint(Frame);
  QImage C(Control->size(), QImage::Format_ARGB32_Premultiplied);
  C.fill(Qt::transparent);
  Control->render(&C, QPoint(), QRegion(), QWidget::DrawChildren);
  const QPoint FOrigin = Frame->mapTo(Panel, QPoint());
  const QPoint COrigin = Control->mapTo(Panel, QPoint());
  int N = 0;
  for (int Y = 0; Y < C.height(); ++Y)
    for (int X = 0; X < C.width(); ++X) {
      if (qAlpha(C.pixel(X, Y)) == 0) continue;
      const QPoint P = COrigin + QPoint(X, Y) - FOrigin;
      if (F.rect().contains(P) && qAlpha(F.pixel(P)) != 0) ++N;
    }
  return N;
}

// The length of the thumb as painted at the start of the trough: the run of pixels along the
// bar's middle, from the trough's start, that differ from the trough's far end.
int PaintedThumbLength(TPagedScrollBar& Bar) {
  const QImage Shot = Bar.grab().toImage();
  const QRect Trough = Bar.PartRect(QStyle::SC_ScrollBarGroove);
  const int Y = Trough.center().y();
  const QRgb Empty = Shot.pixel(Trough.right() - 1, Y);
  int X = Trough.left();
  while (X <= Trough.right() && Shot.pixel(X, Y) != Empty) ++X;
  return X - Trough.left();
}

class WindowLook : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearFormTestGlobals();
    Platform::SetProgramFolder(Dir.Path().string());
    Demo = WriteDemoSong(Dir.Path());
    ASSERT_FALSE(Demo.WavPath.empty());
    // As the start routine does.
    QApplication::setWindowIcon(ProgramIcon());
  }
  void TearDown() override {
    CloseAndFreeForm(Form);
    QApplication::setWindowIcon(QIcon());
    Platform::SetProgramFolder("");
    ClearFormTestGlobals();
  }
  void Start() {
    AudioToMidiForm = new TAudioToMidiForm;
    Form = AudioToMidiForm;
    Form->show();
    // A window manager frames the window, and maximises it, on its own time.
    ASSERT_TRUE(WaitUntilFramed(*Form)) << "the window system never framed the window";
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form && Form->SongIsReady(); }));
  }

  TTempDir Dir;
  TDemoSong Demo;
  TFakeAudioBackend Fake;
  TAudioBackendInstall FakeInstalled{Fake};
  TRecordingMessageBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
};

TEST_F(WindowLook, TheStartedWindowOnTheDemoSong) {
  ASSERT_NO_FATAL_FAILURE(Start());

  // The program's own icon on the window.
  ExpectProgramIconPixels(Form->windowIcon().pixmap(32, 32).toImage());

  // No frame line of the top panel runs through a control.
  QWidget* Panel = Form->TopPanel;
  const QList<QWidget*> Frames{Form->DispRG, Form->Bevel1, Form->Bevel2, Form->Bevel3, Form->Bevel4};
  int Checked = 0;
  for (QWidget* Frame : Frames) {
    const QRect FrameRect(Frame->mapTo(Panel, QPoint()), Frame->size());
    for (QWidget* Control : Panel->findChildren<QWidget*>()) {
      if (Frames.contains(Control) || !Control->isVisible()) continue;
      if (!QRect(Control->mapTo(Panel, QPoint()), Control->size()).intersects(FrameRect)) continue;
      ++Checked;
      EXPECT_EQ(Crossings(Frame, Control, Panel), 0)
          << Frame->objectName().toStdString() << " crosses " << Control->objectName().toStdString();
    }
  }
  EXPECT_GE(Checked, 10);  // the two radio buttons and the labels, lists and slider in the bevels

  // The scroll thumb stands for the part of the song shown, as the desktop's bar draws it: the
  // page size over the maximum + 1, which is the zoom itself to a pixel. Qt's own thumb, the page
  // over the maximum + the page, would be 0.113 of the trough at the demo's 8 seconds, 0.203 at
  // 16 and 0.337 at 32. Measured on the painted bar, zoomed out and back.
  TPagedScrollBar& Bar = *Form->HorzScroll;
  for (int Out = 0; Out <= 2; ++Out) {
    if (Out > 0) Form->HorzZoomMinusButClick();
    SCOPED_TRACE(testing::Message() << "zoom " << Form->ZoomFracOfWavFile);
    const QRect Trough = Bar.PartRect(QStyle::SC_ScrollBarGroove);
    // The style's outline may stand a pixel beyond the thumb's rectangle.
    const int Length = PaintedThumbLength(Bar);
    EXPECT_NEAR(Length, Form->ZoomFracOfWavFile * Trough.width(), 2.0) << Length << " of " << Trough.width();
  }
  Form->HorzZoomPlusButClick();
  Form->HorzZoomPlusButClick();
  ASSERT_DOUBLE_EQ(Form->ZoomFracOfWavFile, 8.0 / Demo.Seconds);
  const QRect Thumb = Bar.PartRect(QStyle::SC_ScrollBarSlider);

  const QImage Shot = Form->grab().toImage();
  const QString Path = QDir(QCoreApplication::applicationDirPath()).filePath("screenshots/MainWindow.png");
  QDir().mkpath(QFileInfo(Path).path());
  // The window system's title bar is not part of a grab: a strip above the window shows the
  // window's icon and title as it would.
  QImage Out(Shot.width(), Shot.height() + 24, QImage::Format_RGB32);
  Out.fill(QColor(0xE0, 0xE0, 0xE0));
  {
    QPainter P(&Out);
    P.drawPixmap(4, 4, Form->windowIcon().pixmap(16, 16));
    P.drawText(QRect(26, 0, Shot.width() - 30, 24), Qt::AlignVCenter | Qt::AlignLeft, Form->windowTitle());
    P.drawImage(0, 24, Shot);
  }
  ASSERT_TRUE(Out.save(Path));
  std::printf("screenshot: %s\n", Path.toLocal8Bit().constData());

  // A click beside the thumb still moves the view by the large step, half a window, not by the
  // part of the song the thumb stands for.
  ASSERT_EQ(Form->WavDisplayStartSamp, 0);
  QTest::mouseClick(&Bar, Qt::LeftButton, {}, QPoint(Thumb.right() + 20, Bar.height() / 2));
  EXPECT_NEAR(Form->WavDisplayStartSamp, 8.0 * BeatMapStretch->SampRate / 2, Form->HorzScrollMul);
}

}  // namespace

// Gestures act where the user aimed them, whatever moves or opens meanwhile: the audio popup's
// items act on the frame under the point as the popup opened; a barline held on the ruler is
// dropped only in the window onto the song it was grabbed in; and a gesture whose release goes to
// another window (a menu or a modal box that opens during it, or the window manager) ends as its
// release would once the program learns of it, leaving nothing held: not the pointer, the cursor
// or the inverse display of the fine-tune slider, nor the ruler's drag or the strip's scrub.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/BarRuler.h"
#include "app/GridCommands.h"
#include "app/ui/EditingFormFixture.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/TextSlider2.h"
#include "platform/ui/Input.h"
#include "support/ui/WindowFrame.h"

namespace {

// A move of the mouse over a widget of the window, with the buttons it holds.
void MoveOver(QWidget* W, QPoint At, Qt::MouseButtons Buttons) {
  QMouseEvent Move(QEvent::MouseMove, At, W->mapToGlobal(At), Qt::NoButton, Buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Move);
}

class GestureTarget : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    LoadDrumSong(16);
    ASSERT_GE(BarInfoAryNumBars, 14);
  }
  void TearDown() override {
    delete SetTimeSigDlg;
    TEditingFormTest::TearDown();
  }

  static int32_t BarStart(int32_t B) { return BarInfoAry[B].EighthNoteSamp[0]; }
  // Half an eighth past an eighth of bar B: no onset of the drum song lies within 60 ms there.
  static int32_t BetweenEighths(int32_t B, int32_t Eighth) {
    const TBarInfo& Bar = BarInfoAry[B];
    return Bar.EighthNoteSamp[Eighth] + (Bar.EighthNoteSamp[Eighth + 1] - Bar.EighthNoteSamp[Eighth]) / 2;
  }
  int32_t PixelOf(int32_t Frame) const {
    int32_t X = 0;
    EXPECT_TRUE(Form->SampToHorzPixel(Frame, X)) << Frame;
    return X;
  }
  int32_t BarUnderPixel(int32_t X) const {
    int32_t Bar = 0, Eighth = 0;
    Form->HorzPixelToBarInfoIdx(X, Bar, Eighth);
    return Bar;
  }
  TRulerDragView View() const { return {Form->WavDisplayStartSamp, Form->PixelSampSize}; }

 public:
  // Barline 6 grabbed on the ruler and moved into the first half of bar 5, away from every onset.
  void GrabAndMove() {
    const int32_t Held = BarStart(6), To = BetweenEighths(5, 1);
    ShowFrame((Held + To) / 2);
    ToX = PixelOf(To);
    QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(PixelOf(Held), 10));
    QTest::mouseMove(Form->PosPB, QPoint(ToX, 10));
    ASSERT_EQ(Form->PosPBTag, 1);
    ASSERT_EQ(CurMouseMoveBarTrackPixel, ToX);
  }
  int32_t ToX = 0;
};

// ---- The audio popup

class AudioPopupFrame : public GestureTarget {
 protected:
  void SetUp() override {
    GestureTarget::SetUp();
    Form->UserHasDefinedTheBar1 = true;
  }
  // A right click on the waveform over Frame: the pointer there, then the context-menu event,
  // which opens the popup. Halfway down the waveform, so that a dialog centred on the point has
  // room on the screen.
  void RightClickAt(int32_t Frame) {
    ShowFrame(Frame);
    const QPoint At(PixelOf(Frame), Form->WavPB->height() / 2);
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(At));
    QContextMenuEvent Menu(QContextMenuEvent::Mouse, At, Form->WavPB->mapToGlobal(At));
    QCoreApplication::sendEvent(Form->WavPB, &Menu);
    ASSERT_TRUE(Form->AudRtClickMenu->isVisible());
  }
  // An item clicked in the open popup.
  void Choose(QAction* Item) {
    QMenu* Menu = Form->AudRtClickMenu;
    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
    QCoreApplication::processEvents();
  }
};

// An item of the popup: Run chooses it (through Choose, after arming its dialog's answer, if it
// has a dialog) and checks what it did, given the frame F and the bar B under the point when the
// popup opened and the barlines before.
struct TPopupItem {
  const char* Name;
  std::function<void(TAudioToMidiForm&, const std::function<void(QAction*)>& Choose, int32_t F, int32_t B,
                     const std::vector<int32_t>& Before)>
      Run;
};
void PrintTo(const TPopupItem& C, std::ostream* Os) { *Os << C.Name; }

class AudioPopupItem : public AudioPopupFrame, public testing::WithParamInterface<TPopupItem> {};

// While playing, the follower pages the views on under the open popup; the item chosen then acts
// on the bar the popup's captions named.
TEST_P(AudioPopupItem, ActsOnTheFrameUnderThePointAsThePopupOpened) {
  const int32_t F = BetweenEighths(4, 4), B = 4;
  ASSERT_NO_FATAL_FAILURE(RightClickAt(F));
  ASSERT_EQ(Form->AudRtClickMenu_DeleteBar_MI->text().toStdString(), DeleteBarCaption(BarInfoAry[B].BarNum + 1));
  const std::vector<int32_t> Before = BarStarts();
  const int32_t X = Form->WavPB->mapFromGlobal(Form->AudRtClickPt).x();
  Form->UpdateOnscreenPlaybackPos(Form->WavDisplayEndSamp + Rate);
  ASSERT_GT(BarUnderPixel(X), B + 1) << "the views have paged on";
  GetParam().Run(*Form, [this](QAction* Item) { Choose(Item); }, F, B, Before);
  EXPECT_FALSE(Form->AudRtClickMenu->isVisible());
}

const TPopupItem PopupItems[] = {
    {"SetBarOne",
     [](TAudioToMidiForm& Form, const auto& Choose, int32_t F, int32_t, const std::vector<int32_t>&) {
       Choose(Form.AudRtClickMenu_SetBarOne_MI);
       const int32_t P = SnapToNearestOnset(*BeatMapStretch, F);
       EXPECT_EQ(QVL_Bar1Samp, P);
       EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], P);
     }},
    {"InsertBarline",
     [](TAudioToMidiForm& Form, const auto& Choose, int32_t F, int32_t B, const std::vector<int32_t>& Before) {
       Choose(Form.AudRtClickMenu_InsertBarline_MI);
       ASSERT_EQ(BarInfoAryNumBars, static_cast<int32_t>(Before.size()) + 1);
       EXPECT_EQ(BarInfoAry[B + 1].EighthNoteSamp[0], SnapToNearestOnset(*BeatMapStretch, F));
       EXPECT_EQ(BarInfoAry[B + 2].EighthNoteSamp[0], Before[B + 1]);
     }},
    {"DeleteBar",
     [](TAudioToMidiForm& Form, const auto& Choose, int32_t, int32_t B, const std::vector<int32_t>& Before) {
       Choose(Form.AudRtClickMenu_DeleteBar_MI);
       std::vector<int32_t> Joined = Before;
       Joined.erase(Joined.begin() + B);
       std::vector<int32_t> Now;
       for (int32_t I = 0; I < BarInfoAryNumBars; ++I) Now.push_back(BarInfoAry[I].EighthNoteSamp[0]);
       EXPECT_EQ(Now, Joined);
     }},
    // Opened with the bar's number, where the popup opened; 3/4 chosen for it alone.
    {"ChangeBarTimeSig",
     [](TAudioToMidiForm& Form, const auto& Choose, int32_t, int32_t B, const std::vector<int32_t>&) {
       const int32_t Shown = BarInfoAry[B].BarNum + 1;
       const QPoint Point = Form.AudRtClickPt;
       TModalScript<TSetTimeSigDlg> Script([&](TSetTimeSigDlg& D) {
         EXPECT_EQ(D.BeginBarTS->GetVal(), Shown);
         EXPECT_EQ(D.EndBarTS->GetVal(), Shown);
         const auto AtThePoint = [&](QSize Frame) { return CentredFrameTopLeft(Point, Frame, D.screen()->geometry()); };
         const QRect Frame = FrameOnceAt(D, AtThePoint);
         EXPECT_EQ(Frame.topLeft(), AtThePoint(Frame.size()));
         QTest::keyClick(D.TimeSigNumCombo, Qt::Key_Up);
         D.accept();
       });
       Choose(Form.AudRtClickMenu_ChangeTimesig_MI);
       ASSERT_EQ(Script.Runs, 1);
       for (int32_t I = B - 1; I <= B + 1; ++I) EXPECT_EQ(BarInfoAry[I].NumBeats, I == B ? 3 : 4) << I;
     }},
    {"EstimateTuning",
     [](TAudioToMidiForm& Form, const auto& Choose, int32_t, int32_t B, const std::vector<int32_t>&) {
       const QString Named = QStringLiteral("Bar %1 is ").arg(BarInfoAry[B].BarNum + 1);
       TModalScript<TEstimateTuningDlgForm> Script([&](TEstimateTuningDlgForm& D) {
         EXPECT_TRUE(D.ConfidenceMemo->toPlainText().startsWith(Named)) << D.ConfidenceMemo->toPlainText().toStdString();
         D.reject();
       });
       Choose(Form.AudRtClickMenu_EstimateTuning_MI);
       EXPECT_EQ(Script.Runs, 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(EachItem, AudioPopupItem, testing::ValuesIn(PopupItems),
                         [](const testing::TestParamInfo<TPopupItem>& I) { return std::string(I.param.Name); });

// A popup that opened while the song was not ready (still being set up, or under a command)
// stands for no frame: its items do nothing, also once the song is ready, rather than act on the
// frame an earlier popup opened over.
TEST_F(AudioPopupFrame, APopupOpenedWithoutAReadySongActsOnNothing) {
  ASSERT_NO_FATAL_FAILURE(RightClickAt(BetweenEighths(4, 4)));
  Form->AudRtClickMenu->close();
  BeatMapStretch->ReadyToGo = false;
  ASSERT_NO_FATAL_FAILURE(RightClickAt(BetweenEighths(6, 4)));
  EXPECT_FALSE(Form->AudRtClickSamp);
  BeatMapStretch->ReadyToGo = true;
  const std::vector<int32_t> Before = BarStarts();
  TModalScript<TSetTimeSigDlg> TimeSig([](TSetTimeSigDlg& D) { D.accept(); });
  TModalScript<TEstimateTuningDlgForm> Tuning([](TEstimateTuningDlgForm& D) { D.accept(); });
  for (QAction* Item : {Form->AudRtClickMenu_SetBarOne_MI, Form->AudRtClickMenu_InsertBarline_MI,
                        Form->AudRtClickMenu_DeleteBar_MI, Form->AudRtClickMenu_ChangeTimesig_MI,
                        Form->AudRtClickMenu_EstimateTuning_MI})
    Item->trigger();
  EXPECT_EQ(BarStarts(), Before);
  EXPECT_EQ(TimeSig.Runs, 0);
  EXPECT_EQ(Tuning.Runs, 0);
  EXPECT_EQ(SongFineTuneCents, 0);
}

// ---- A barline held on the ruler while the views move

class BarlineDrag : public GestureTarget {
 protected:
  void SetUp() override {
    GestureTarget::SetUp();
    // As after the first showing, when Esc and End act.
    FirstFormShowWasDone = true;
  }
};

// What moves the window onto the song, or changes its pixel scale, under a held drag; each
// moves it away from where the drag was grabbed.
struct TViewMove {
  const char* Name;
  std::function<void(TAudioToMidiForm&)> Move;
};
void PrintTo(const TViewMove& C, std::ostream* Os) { *Os << C.Name; }

std::function<void(TAudioToMidiForm&)> Key(Qt::Key K) {
  return [K](TAudioToMidiForm& F) { QTest::keyClick(F.PosPB, K); };
}
std::function<void(TAudioToMidiForm&)> WheelOn(QScrollBar* (*Bar)(TAudioToMidiForm&)) {
  return [Bar](TAudioToMidiForm& F) {
    QWidget* W = Bar(F);
    const QPoint At = W->rect().center();
    // Two notches down: at three lines a notch, six steps on.
    QWheelEvent Wheel(At, W->mapToGlobal(At), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W, &Wheel);
  };
}

class BarlineDragWhileTheViewMoves : public BarlineDrag,
                                     public testing::WithParamInterface<std::tuple<TViewMove, bool>> {};

// The drag's pixels stood for frames of the window it was grabbed in: dropped in another, the
// barline would go to a frame the user never pointed at (the range's end, after the clamp), and
// before bar one is set the whole grid would be laid from there. The release drops nothing.
TEST_P(BarlineDragWhileTheViewMoves, TheReleaseLeavesTheGridAsItWas) {
  const auto& [Move, BarOneSet] = GetParam();
  Form->UserHasDefinedTheBar1 = BarOneSet;
  const std::vector<int32_t> Before = BarStarts();
  ASSERT_NO_FATAL_FAILURE(GrabAndMove());
  const TRulerDragView Grabbed = View();
  Move.Move(*Form);
  ASSERT_FALSE(View() == Grabbed) << "the view stayed";
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(ToX, 10));
  EXPECT_EQ(BarStarts(), Before);
  EXPECT_EQ(Form->UserHasDefinedTheBar1, BarOneSet);
  EXPECT_EQ(Form->PosPBTag, 0);
  EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::ArrowCursor);
}

const TViewMove ViewMoves[] = {
    {"Home", Key(Qt::Key_Home)},
    {"Esc", Key(Qt::Key_Escape)},
    {"End", Key(Qt::Key_End)},
    {"PageDown", Key(Qt::Key_PageDown)},
    {"TheWheelOverTheScrollBar", WheelOn([](TAudioToMidiForm& F) -> QScrollBar* { return F.HorzScroll; })},
    {"TheWheelOverTheChordSheetsScrollBar", WheelOn([](TAudioToMidiForm& F) { return F.VertScroll; })},
    // The window is not shown: its client area is resized as the window system would report it.
    {"AResize", [](TAudioToMidiForm& F) {
       const QSize Old = F.ClientPanel->size();
       F.ClientPanel->resize(Old.width() - 200, Old.height());
       QResizeEvent Resize(F.ClientPanel->size(), Old);
       QCoreApplication::sendEvent(F.ClientPanel, &Resize);
     }},
};

INSTANTIATE_TEST_SUITE_P(EachMove, BarlineDragWhileTheViewMoves,
                         testing::Combine(testing::ValuesIn(ViewMoves), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<TViewMove, bool>>& I) {
                           return std::string(std::get<0>(I.param).Name) + (std::get<1>(I.param) ? "" : "BeforeBarOne");
                         });

// With the view where it was grabbed, the drop goes where the barline was last moved to.
TEST_F(BarlineDrag, AReleaseInTheSameViewDropsTheBarline) {
  Form->UserHasDefinedTheBar1 = true;
  ASSERT_NO_FATAL_FAILURE(GrabAndMove());
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(ToX, 10));
  EXPECT_EQ(BarStart(6), Form->HorzPixelToSamp(ToX));
}

// The press pauses playback first. The pause moves the views back to the heard position, and it
// lets window messages through: a view that moved under the pointer, or a release that came
// meanwhile, leaves the press without a drag.
TEST_F(BarlineDrag, APressWhoseViewThePauseMovedStartsNoDrag) {
  Form->UserHasDefinedTheBar1 = true;
  Form->BSetOutIdx(BetweenEighths(2, 1), false);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  ASSERT_EQ(PlayState.load(), 2);
  ShowFrame(BarStart(10));
  const std::vector<int32_t> Before = BarStarts();
  const TRulerDragView Shown = View();
  const int32_t X = PixelOf(BarStart(10));
  QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(X, 10));
  EXPECT_EQ(PlayState.load(), 1);
  ASSERT_FALSE(View() == Shown);
  EXPECT_EQ(Form->PosPBTag, 0);
  QTest::mouseMove(Form->PosPB, QPoint(X - 20, 10));
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(X - 20, 10));
  EXPECT_EQ(BarStarts(), Before);
}

TEST_F(BarlineDrag, APressWhoseReleaseCameDuringThePauseStartsNoDrag) {
  Form->UserHasDefinedTheBar1 = true;
  Form->BSetOutIdx(BetweenEighths(2, 1), false);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  ASSERT_EQ(PlayState.load(), 2);
  // The stream refuses to stop, and the box that says so takes the release.
  Fake.StopErr = paInternalError;
  QWidget Box;
  Boxes.OnShow = [&] { QTest::mouseRelease(&Box, Qt::LeftButton); };
  const TRulerDragView Shown = View();
  QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(PixelOf(BarStart(3)), 10));
  Fake.StopErr = paNoError;
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  ASSERT_TRUE(View() == Shown);
  EXPECT_EQ(Form->PosPBTag, 0);
}

// The pause lets window messages through with input kept out: a key then (F6 sets bar one at
// the play position) changes nothing under the barline the press has taken, and the drag that
// starts moves that barline where the mouse takes it.
TEST_F(BarlineDrag, AKeyDuringThePauseChangesNothingUnderThePress) {
  Form->UserHasDefinedTheBar1 = true;
  Form->BSetOutIdx(BetweenEighths(2, 1), false);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  ASSERT_EQ(PlayState.load(), 2);
  // The stream refuses to stop, and while the box that says so is up the key arrives.
  Fake.StopErr = paInternalError;
  Boxes.OnShow = [&] { QTest::keyClick(Form, Qt::Key_F6); };
  const std::vector<int32_t> Before = BarStarts();
  const int32_t X = PixelOf(BarStart(3));
  QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(X, 10));
  Fake.StopErr = paNoError;
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(BarStarts(), Before);
  ASSERT_EQ(Form->PosPBTag, 1);
  const int32_t To = PixelOf(BetweenEighths(2, 3));
  MoveOver(Form->PosPB, QPoint(To, 10), Qt::LeftButton);
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(To, 10));
  EXPECT_EQ(BarStart(3), Form->HorzPixelToSamp(To));
}

// ---- Gestures whose release goes to another window

class ReleaseElsewhere : public GestureTarget {
 protected:
  void SetUp() override {
    GestureTarget::SetUp();
    Form->UserHasDefinedTheBar1 = true;
  }

  // The fine-tune slider pressed and dragged Up pixels up.
  void DragTheFineTune(int Up) {
    TTextSlider& S = *Form->FineTuneCentsTS;
    QTest::mousePress(&S, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(S.IsTracking());
    Platform::SetCursorPos(S.DragAnchor() + QPoint(0, -Up));
    MoveOver(&S, QPoint(5, 5), Qt::LeftButton);
    ASSERT_EQ(S.GetVal(), Up);
    ASSERT_EQ(Form->FilterBankFgnd->FineTuneCents, 0.0);
  }
  void ExpectTheFineTuneAtRest(int32_t Cents) {
    TTextSlider& S = *Form->FineTuneCentsTS;
    EXPECT_FALSE(S.IsTracking());
    EXPECT_FALSE(Form->TrackingFineTune);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(S.palette().color(QPalette::WindowText), Form->FineTuneCentsTSDummy->palette().color(QPalette::WindowText));
    EXPECT_EQ(S.GetVal(), Cents);
    EXPECT_EQ(S.text(), QString::number(Cents));
    EXPECT_EQ(SongFineTuneCents, Cents);
    EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, Cents);
    EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, Cents);
    // The pointer is free: it stays where the mouse puts it, and the value stays.
    const QPoint Rest = S.DragAnchor() + QPoint(0, -30);
    Platform::SetCursorPos(Rest);
    QEvent Leave(QEvent::Leave);
    QCoreApplication::sendEvent(&S, &Leave);
    MoveOver(&S, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(Platform::GetCursorPos(), Rest);
    EXPECT_EQ(S.GetVal(), Cents);
  }

  // A window of its own, as a menu, a box or the window manager's own is.
  QWidget Elsewhere;
};

// Where the release goes, and how the program learns of it.
struct TReleaseGoes {
  const char* Name;
  std::function<void(TAudioToMidiForm&, QWidget& Elsewhere)> Release;
};
void PrintTo(const TReleaseGoes& C, std::ostream* Os) { *Os << C.Name; }

const TReleaseGoes ReleasesElsewhere[] = {
    // A menu opened from the keyboard (Alt+A) takes the mouse; the release lands on it, and Esc
    // closes it.
    {"ToAMenu",
     [](TAudioToMidiForm& F, QWidget&) {
       QMenu* Menu = F.Analysis_MI;
       Menu->popup(F.mapToGlobal(QPoint(60, 30)));
       ASSERT_TRUE(Menu->isVisible());
       QTest::mouseRelease(Menu, Qt::LeftButton, {}, QPoint(2, 2));
       Menu->close();
     }},
    // A modal box (the program's error handler shows one, for instance) opens during the drag.
    {"ToAModalBox",
     [](TAudioToMidiForm& F, QWidget&) {
       QMessageBox Box(QMessageBox::NoIcon, QStringLiteral("Quorvel"), QStringLiteral("?"), QMessageBox::Ok, &F);
       QTimer::singleShot(0, &Box, [&Box] {
         QTest::mouseRelease(&Box, Qt::LeftButton, {}, QPoint(2, 2));
         QTimer::singleShot(0, &Box, &QMessageBox::accept);
       });
       Box.exec();
     }},
    // The window manager keeps it; the next move over the window comes without the button.
    {"ToTheWindowManager",
     [](TAudioToMidiForm& F, QWidget& Elsewhere) {
       QTest::mouseRelease(&Elsewhere, Qt::LeftButton);
       MoveOver(F.CSheetPB, QPoint(20, 20), Qt::NoButton);
     }},
    // The same, and the pointer then leaves the widget it was held on.
    {"ToTheWindowManagerThenThePointerLeaves",
     [](TAudioToMidiForm& F, QWidget& Elsewhere) {
       QTest::mouseRelease(&Elsewhere, Qt::LeftButton);
       QEvent Leave(QEvent::Leave);
       QCoreApplication::sendEvent(F.FineTuneCentsTS, &Leave);
       QCoreApplication::sendEvent(F.PosPB, &Leave);
     }},
};

class ReleaseOfAGesture : public ReleaseElsewhere, public testing::WithParamInterface<TReleaseGoes> {};

// The slider's drag ends through its release: the cents dragged to become the song's, and both
// banks retune to them, as a release on the slider does.
TEST_P(ReleaseOfAGesture, TheFineTuneDragEndsAtTheCentsDraggedTo) {
  ASSERT_NO_FATAL_FAILURE(DragTheFineTune(7));
  GetParam().Release(*Form, Elsewhere);
  QCoreApplication::processEvents();
  ExpectTheFineTuneAtRest(7);
}

// The barline is dropped where it was last moved to, as a release would drop it, and the ruler
// is idle again: hovering over it no longer moves the play position.
TEST_P(ReleaseOfAGesture, TheBarlineDragDropsWhereItWasLastMoved) {
  ASSERT_NO_FATAL_FAILURE(GrabAndMove());
  const int32_t Dropped = Form->HorzPixelToSamp(ToX);
  GetParam().Release(*Form, Elsewhere);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->PosPBTag, 0);
  EXPECT_EQ(Form->HeldGestureButtons(), Qt::NoButton);
  EXPECT_EQ(BarStart(6), Dropped);
  const int32_t Pos = BeatMapStretch->OutIdx.load();
  MoveOver(Form->PosPB, QPoint(ToX + 5, 10), Qt::NoButton);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Pos);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ReleaseOfAGesture, testing::ValuesIn(ReleasesElsewhere),
                         [](const testing::TestParamInfo<TReleaseGoes>& I) { return std::string(I.param.Name); });

// A move over the ruler that comes without the button, after the release went elsewhere, is no
// move of the drag: the barline goes where it was last moved to, not where the pointer hovers.
TEST_F(ReleaseElsewhere, AMoveWithoutTheButtonMovesNoBarline) {
  ASSERT_NO_FATAL_FAILURE(GrabAndMove());
  const int32_t Dropped = Form->HorzPixelToSamp(ToX);
  QTest::mouseRelease(&Elsewhere, Qt::LeftButton);
  MoveOver(Form->PosPB, QPoint(ToX + 5, 10), Qt::NoButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->PosPBTag, 0);
  EXPECT_EQ(BarStart(6), Dropped);
}

// While the menu that took the mouse is up, the pointer leaving the slider ends the drag: it is
// not pulled back to the slider, and the way it went changes no value.
TEST_F(ReleaseElsewhere, TheSlidersLeaveWhileAMenuIsUpHoldsNoPointer) {
  ASSERT_NO_FATAL_FAILURE(DragTheFineTune(7));
  TTextSlider& S = *Form->FineTuneCentsTS;
  QMenu* Menu = Form->Analysis_MI;
  Menu->popup(Form->mapToGlobal(QPoint(60, 30)));
  const QPoint OnTheMenu = S.DragAnchor() + QPoint(0, -30);
  Platform::SetCursorPos(OnTheMenu);
  QEvent Leave(QEvent::Leave);
  QCoreApplication::sendEvent(&S, &Leave);
  EXPECT_EQ(Platform::GetCursorPos(), OnTheMenu);
  EXPECT_EQ(S.GetVal(), 7);
  QTest::mouseRelease(Menu, Qt::LeftButton, {}, QPoint(2, 2));
  Menu->close();
  QCoreApplication::processEvents();
  ExpectTheFineTuneAtRest(7);
}

// A press that begins a new drag before an end that was due has run keeps its drag: the end
// looks again whether the mouse is still elsewhere.
TEST_F(ReleaseElsewhere, ANewPressBeforeTheEndRunsKeepsItsDrag) {
  ASSERT_NO_FATAL_FAILURE(DragTheFineTune(7));
  TTextSlider& S = *Form->FineTuneCentsTS;
  QTest::mouseRelease(&Elsewhere, Qt::LeftButton);
  MoveOver(Form->CSheetPB, QPoint(20, 20), Qt::NoButton);
  QTest::mousePress(&S, Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_TRUE(S.IsTracking());
  EXPECT_TRUE(Form->TrackingFineTune);
  QTest::mouseRelease(&S, Qt::LeftButton, {}, QPoint(5, 5));
  ExpectTheFineTuneAtRest(7);
}

// The close question takes the mouse as well. A drag under way ends inside the close, which is a
// command: the barline is not dropped, and the fine tune goes back to the tuning the analysis
// was made with.
struct THeldGesture {
  const char* Name;
  std::function<void(ReleaseElsewhere&, TAudioToMidiForm&)> Start;
};
void PrintTo(const THeldGesture& C, std::ostream* Os) { *Os << C.Name; }

class GestureUnderARefusedClose : public ReleaseElsewhere, public testing::WithParamInterface<THeldGesture> {};

// Asked to send with bar one never set, the user goes back to set it: the close is refused, and
// no gesture stays held over the window that stays.
TEST_P(GestureUnderARefusedClose, EndsWithoutActing) {
  Form->UserHasDefinedTheBar1 = false;
  const std::vector<int32_t> Before = BarStarts();
  GetParam().Start(*this, *Form);
  ASSERT_NE(Form->HeldGestureButtons(), Qt::NoButton);
  Boxes.Answer = true;
  Form->close();
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  ASSERT_FALSE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(Form->HeldGestureButtons(), Qt::NoButton);
  EXPECT_EQ(Form->PosPBTag, 0);
  EXPECT_EQ(Form->CStripPBTag, 0);
  EXPECT_EQ(Form->LocMarkerSpdBut->Tag, 0);
  EXPECT_EQ(BarStarts(), Before);
  // Hovering over the ruler and the strip moves no play position (the close stopped playback).
  const int32_t Pos = BeatMapStretch->OutIdx.load();
  MoveOver(Form->PosPB, QPoint(ToX + 5, 10), Qt::NoButton);
  MoveOver(Form->CStripPB, QPoint(300, 10), Qt::NoButton);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Pos);
}

const THeldGesture HeldGestures[] = {
    {"TheRulersDrag", [](ReleaseElsewhere& T, TAudioToMidiForm&) { T.GrabAndMove(); }},
    {"TheStripsScrub",
     [](ReleaseElsewhere&, TAudioToMidiForm& F) { QTest::mousePress(F.CStripPB, Qt::LeftButton, {}, QPoint(200, 10)); }},
};

INSTANTIATE_TEST_SUITE_P(Each, GestureUnderARefusedClose, testing::ValuesIn(HeldGestures),
                         [](const testing::TestParamInfo<THeldGesture>& I) { return std::string(I.param.Name); });

// Sent during a drag of the fine tune, the results carry the tuning the chords were analysed
// with, not the cents the drag had reached.
TEST_F(ReleaseElsewhere, TheCloseQuestionAnsweredSendDuringAFineTuneDragSendsTheAnalysedTuning) {
  ASSERT_NO_FATAL_FAILURE(DragTheFineTune(7));
  Boxes.Answer = true;
  Form->close();
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  const auto Host = SentToHost(Dir.File(QVLExchangeFileName));
  ASSERT_TRUE(Host);
  EXPECT_EQ(Host->SongFineTuneCents, 0);
  ExpectTheFineTuneAtRest(0);
}

}  // namespace

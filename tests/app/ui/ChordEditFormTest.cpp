// Chord editing in the real main window on a real, analysed song: the in-place editor over a
// half-bar cell, its commit (typed, emptied, refused, Enter on the idle pass) and the chord
// sheet popup's Edit Chord, Remove Chord Edit and Remove All Chord Edits.
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/ui/PaintBox.h"
#include "app/ui/EventLoop.h"
#include "harmony/ChordText.h"
#include "harmony/LockProbe.h"
#include "app/ui/EditingFormFixture.h"

namespace {

class ChordEditing : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    LoadChordSong({"C", "Am", "F", "G", "C", "Dm"});
    NameEveryBar();
  }
  // Every bar analysed and named, as the analysis leaves a song.
  void NameEveryBar() {
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B) Form->AnalysisDriver->AnalyzeBar(B, false);
    Form->AssignCSRects();
  }

  static bool Analysed(int32_t B) { return BarInfoAry[B].AnalysisFrame[0].LoudestBassNote[0] != -1; }
  static void ForgetAnalysis(int32_t B) {
    for (TAnalysisFrame& F : BarInfoAry[B].AnalysisFrame) F.LoudestBassNote[0] = -1;
  }
  // Types into the open editor and commits as a click elsewhere does.
  bool Commit(const char* Typed) {
    Form->InplaceEdit->setText(QString::fromUtf8(Typed));
    return Form->PossiblyStopInplaceEditing();
  }
  // The centre of a half-bar cell in chord-sheet pixels.
  QPoint CellCentre(int32_t B, int32_t Half) {
    Form->CalcCSheetVOffset();
    const TRect32& R = BarInfoAry[B].HalfBarRect[Half];
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2 - Form->CSRowTopPixelAry[Form->CSTopVisibleRow]};
  }
};

TEST_F(ChordEditing, TheAnalysedSongHasOneChordPerBar) {
  // The fixture's precondition: the edits below replace analysed names of one-chord bars, whose
  // second half the analysis leaves empty.
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    SCOPED_TRACE(B);
    EXPECT_FALSE(BarInfoAry[B].BarChordStr.Empty());
    EXPECT_EQ(BarInfoAry[B].HalfBarChordStr[0].Str(), BarInfoAry[B].BarChordStr.Str());
    EXPECT_TRUE(BarInfoAry[B].HalfBarChordStr[1].Empty());
  }
}

TEST_F(ChordEditing, TheEditorOpensExactlyOverTheCellWithItsTextSelected) {
  Form->EnterInplaceEditing(1, 2, 1, {}, true);
  const TBarInfo& Bar = BarInfoAry[2];
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 2);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  EXPECT_FALSE(Form->InplaceEdit->isHidden());
  const TRect32& R = Bar.HalfBarRect[1];
  const int32_t Top = R.Top - Form->CSRowTopPixelAry[Form->CSTopVisibleRow];
  EXPECT_EQ(Form->InplaceEdit->geometry(),
            QRect(Form->CSheetPB->x() + R.Left, Form->CSheetPB->y() + Top, R.Right - R.Left, R.Bottom - R.Top));
  EXPECT_EQ(Form->InplaceEdit->font().pixelSize(), (4 * (R.Bottom - R.Top)) / 5);
  EXPECT_EQ(Form->InplaceEdit->font().family(), "Courier");
  EXPECT_EQ(Form->InplaceEdit->text().toStdString(), Bar.HalfBarChordStr[1].Str());
  EXPECT_EQ(Form->FirstInplaceEditText, Bar.HalfBarChordStr[1].Str());
  EXPECT_EQ(Form->InplaceEdit->selectedText(), Form->InplaceEdit->text());
  // The play position goes to the half bar's start, which makes it the current half bar.
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Bar.EighthNoteSamp[0] + Bar.BarDurSamps / 2);
  EXPECT_EQ(CurBarIdx, 2);
  EXPECT_EQ(CurHalfBarIdx, 1);
}

TEST_F(ChordEditing, OpeningReadsTheHalfBarTextUnderTheAnalysisLock) {
  // The worker holds the lock while it names bar 2 again, and stores the new name late in its
  // step; the editor opening meanwhile waits for the step and shows the name it stored.
  std::thread Worker = StoreLateUnderTheAnalysisLock([] { BarInfoAry[2].HalfBarChordStr[0].Assign("Bb7"); });
  Form->EnterInplaceEditing(1, 2, 0, {}, true);
  Worker.join();
  EXPECT_EQ(Form->FirstInplaceEditText, "Bb7");
  EXPECT_EQ(Form->InplaceEdit->text().toStdString(), "Bb7");
}

TEST_F(ChordEditing, ALetterKeyOpensWithThatLetterAndTheCaretAfterIt) {
  Form->EnterInplaceEditing(1, 4, 0, "C", false);
  EXPECT_EQ(Form->InplaceEdit->text(), "C");
  EXPECT_FALSE(Form->InplaceEdit->hasSelectedText());
  EXPECT_EQ(Form->InplaceEdit->cursorPosition(), 1);
  EXPECT_EQ(Form->FirstInplaceEditText, BarInfoAry[4].HalfBarChordStr[0].Str());
}

TEST_F(ChordEditing, OpeningPausesPlaybackAndStepsAcrossBarsButNotPastTheSong) {
  Form->PlayButtonClick(Form);
  ASSERT_EQ(PlayState.load(), 2);
  Form->EnterInplaceEditing(1, 3, 2, {}, true);  // right of the second half
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 4);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 0);
  Form->EnterInplaceEditing(1, 4, -1, {}, true);  // left of the first half
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 3);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  ASSERT_TRUE(Form->PossiblyStopInplaceEditing());

  // Left of bar 0 and down past the last row open nothing and forget the texts.
  for (const auto& [Bar, Half] : {std::pair{0, -1}, std::pair{5, 2}, std::pair{5 + Form->CSNumCols, 0}}) {
    SCOPED_TRACE(testing::Message() << Bar << " " << Half);
    Form->FirstInplaceEditText = "x";
    Form->LastInplaceEditText = "y";
    Form->EnterInplaceEditing(1, Bar, Half, {}, true);
    EXPECT_EQ(Form->InplaceEdit_State, 0);
    EXPECT_TRUE(Form->InplaceEdit->isHidden());
    EXPECT_EQ(Form->FirstInplaceEditText, "");
    EXPECT_EQ(Form->LastInplaceEditText, "");
  }
}

TEST_F(ChordEditing, ATypedChordIsStoredAndLockedWithoutTouchingTheAnalysis) {
  const TAnalysisFrame Before = BarInfoAry[4].AnalysisFrame[5];
  Form->CSheetBB->NeedsUpdate = Form->CStripBB->NeedsUpdate = false;
  Form->EnterInplaceEditing(1, 4, 0, {}, true);
  EXPECT_TRUE(Commit(" bb7 "));
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_TRUE(Form->InplaceEdit->isHidden());
  const TBarInfo& Bar = BarInfoAry[4];
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "Bb7");
  EXPECT_EQ(Bar.BarChordStr.Str(), "Bb7");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
  EXPECT_EQ(Bar.CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf),
            CSF_LockWholeBar | CSF_LockFirstHalf);
  EXPECT_EQ(Bar.AnalysisFrame[5].LoudestBassNote[0], Before.LoudestBassNote[0]);
  EXPECT_EQ(Bar.AnalysisFrame[5].LoudestChordNoteVel[0], Before.LoudestChordNoteVel[0]);
  EXPECT_TRUE(Form->CStripBB->NeedsUpdate);

  // A second half typed afterwards changes only itself.
  Form->EnterInplaceEditing(1, 4, 1, {}, true);
  EXPECT_TRUE(Commit("C/E"));
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "C/E");
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "Bb7");
  EXPECT_EQ(Bar.CSFlags & CSF_LockSecondHalf, CSF_LockSecondHalf);
}

TEST_F(ChordEditing, AnEmptiedCellIsLockedEmptyAndTheBarAnalysedAtOnce) {
  ForgetAnalysis(2);
  Form->EnterInplaceEditing(1, 2, 0, {}, true);
  EXPECT_TRUE(Commit(""));
  const TBarInfo& Bar = BarInfoAry[2];
  EXPECT_TRUE(Analysed(2));
  // The analysis ran but the locks kept the cells empty.
  EXPECT_TRUE(Bar.BarChordStr.Empty());
  EXPECT_TRUE(Bar.HalfBarChordStr[0].Empty());
  EXPECT_TRUE(Bar.HalfBarChordStr[1].Empty());
  EXPECT_EQ(Bar.CSFlags & CSF_LockFirstHalf, CSF_LockFirstHalf);
}

TEST_F(ChordEditing, AnUnchangedTextAndNoOpenEditStoreNothing) {
  const uint32_t Flags = BarInfoAry[1].CSFlags;
  const std::string Named = BarInfoAry[1].BarChordStr.Str();
  EXPECT_FALSE(Form->PossiblyStopInplaceEditing());  // none open
  Form->EnterInplaceEditing(1, 1, 0, {}, true);
  EXPECT_TRUE(Form->PossiblyStopInplaceEditing());
  EXPECT_EQ(BarInfoAry[1].CSFlags, Flags);
  EXPECT_EQ(BarInfoAry[1].BarChordStr.Str(), Named);
}

TEST_F(ChordEditing, EnterCommitsOnTheIdlePassAndARefusedTextBeeps) {
  Form->EnterInplaceEditing(1, 3, 0, {}, true);
  Form->InplaceEdit->setText("Hm");
  Form->NeedToHideInplaceEdit = true;
  EXPECT_EQ(Form->InplaceEdit_State, 1);  // not inside the key's own handling
  ASSERT_TRUE(RunEventLoopUntil([&] { return !Form->NeedToHideInplaceEdit; }));
  EXPECT_EQ(Boxes.Beeps, 1);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(Form->LastInplaceEditText, "Hm");  // for reopening the cell with it
  EXPECT_EQ(BarInfoAry[3].HalfBarChordStr[0].Str(), BarInfoAry[3].BarChordStr.Str());
  EXPECT_EQ(BarInfoAry[3].CSFlags & CSF_LockFirstHalf, 0u);

  Form->EnterInplaceEditing(1, 3, 0, Form->LastInplaceEditText, true);
  EXPECT_EQ(Form->InplaceEdit->text(), "Hm");
  Form->InplaceEdit->setText("Em");
  Form->NeedToHideInplaceEdit = true;
  ASSERT_TRUE(RunEventLoopUntil([&] { return !Form->NeedToHideInplaceEdit; }));
  EXPECT_EQ(Boxes.Beeps, 1);
  EXPECT_EQ(BarInfoAry[3].HalfBarChordStr[0].Str(), "Em");
}

// An arrow key commits the open edit and lets window messages through while the editor hides: a
// close that arrives then waits until the chord is stored, and sends it. Sent first, the results
// would lack the chord, which the commit would then store under the written files.
TEST_F(ChordEditing, ACloseWhileAnArrowKeyCommitsSendsTheChord) {
  Form->UserHasDefinedTheBar1 = true;
  Boxes.Answer = true;  // send the results
  Form->EnterInplaceEditing(1, 3, 0, {}, true);
  Form->InplaceEdit->setText(QStringLiteral("Bb7"));
  bool Closed = false;
  QTimer::singleShot(0, Form.data(), [&] {
    Closed = true;
    Form->close();
  });
  QTest::keyClick(Form->InplaceEdit, Qt::Key_Right);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Closed);
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(BarInfoAry[3].HalfBarChordStr[0].Str(), "Bb7");
  const auto Host = SentToHost(Dir.File(QVLExchangeFileName));
  ASSERT_TRUE(Host);
  EXPECT_NE(Host->CSFlagsAry[3] & CSF_LockFirstHalf, 0u);
  EXPECT_EQ(Host->QVLBarAry[3].TChords[0], BarInfoAry[3].HalfBarTChord[0]);
}

TEST_F(ChordEditing, AnEditWhoseBarWentAwayStoresNothing) {
  Form->EnterInplaceEditing(1, 5, 1, {}, true);
  BarInfoAryNumBars = 5;  // a barline deleted meanwhile
  EXPECT_FALSE(Commit("Em"));
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_TRUE(Form->InplaceEdit->isHidden());
  EXPECT_NE(BarInfoAry[5].HalfBarChordStr[1].Str(), "Em");
  EXPECT_EQ(BarInfoAry[5].CSFlags & CSF_LockSecondHalf, 0u);
}

TEST_F(ChordEditing, EditChordOpensOnTheHalfBarUnderThePopupPoint) {
  Form->CSRtClickPt = CellCentre(2, 1);
  Form->CSRtClickMenu_EditChord_MI->trigger();
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 2);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);

  // An open edit is committed first; a bar-number cell edits the first half.
  Form->InplaceEdit->setText("E7");
  const TRect32& M = BarInfoAry[4].PartMarkerRect;
  Form->CSRtClickPt = QPoint((M.Left + M.Right) / 2, (M.Top + M.Bottom) / 2 -
                                                        Form->CSRowTopPixelAry[Form->CSTopVisibleRow]);
  Form->CSRtClickMenu_EditChord_MI->trigger();
  EXPECT_EQ(BarInfoAry[2].HalfBarChordStr[1].Str(), "E7");
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 4);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 0);

  // Off every bar: the edit is committed and nothing opens.
  Form->CSRtClickPt = QPoint(5, Form->CSheetPB->height() - 2);
  Form->CSRtClickMenu_EditChord_MI->trigger();
  EXPECT_EQ(Form->InplaceEdit_State, 0);
}

TEST_F(ChordEditing, RemovingAFirstHalfEditBringsBackTheAnalysedChord) {
  const std::string Named = BarInfoAry[1].BarChordStr.Str();
  Form->EnterInplaceEditing(1, 1, 1, {}, true);
  ASSERT_TRUE(Commit("E"));
  Form->EnterInplaceEditing(1, 1, 0, {}, true);
  ASSERT_TRUE(Commit("D"));
  ASSERT_EQ(BarInfoAry[1].BarChordStr.Str(), "D");
  Form->CSRtClickPt = CellCentre(1, 0);
  Form->CSRtClickMenu_UnEditChord_MI->trigger();
  const TBarInfo& Bar = BarInfoAry[1];
  EXPECT_EQ(Bar.BarChordStr.Str(), Named);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), Named);
  EXPECT_EQ(Bar.CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf), 0u);
  // The second half's own edit stays, locked.
  EXPECT_EQ(Bar.CSFlags & CSF_LockSecondHalf, CSF_LockSecondHalf);
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "E");
}

TEST_F(ChordEditing, RemovingASecondHalfEditKeepsTheFirstHalfLockAndNamesTheHalfAgain) {
  Form->EnterInplaceEditing(1, 3, 0, {}, true);
  ASSERT_TRUE(Commit("Gsus"));
  Form->EnterInplaceEditing(1, 3, 1, {}, true);
  ASSERT_TRUE(Commit("D7"));
  Form->CSRtClickPt = CellCentre(3, 1);
  Form->CSRtClickMenu_UnEditChord_MI->trigger();
  const TBarInfo& Bar = BarInfoAry[3];
  EXPECT_EQ(Bar.CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf),
            CSF_LockWholeBar | CSF_LockFirstHalf);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "Gsus");
  EXPECT_EQ(Bar.BarChordStr.Str(), "Gsus");
  // Named again at once: the bar holds one chord, so its second half shows none of its own.
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
  EXPECT_EQ(Bar.HalfBarTChord[1], TChord{});
}

TEST_F(ChordEditing, RemoveAllChordEditsUnlocksEveryEditedBarAndAnalysesItAgain) {
  for (int32_t B : {0, 4}) {
    Form->EnterInplaceEditing(1, B, 1, {}, true);
    ASSERT_TRUE(Commit("F#m"));
  }
  Form->EnterInplaceEditing(1, 0, 0, {}, true);
  ASSERT_TRUE(Commit("Eb"));
  const std::string Named4 = BarInfoAry[4].BarChordStr.Str();
  BarInfoAry[2].BarChordStr.Assign("kept");  // an unlocked bar is not touched
  Form->EnterInplaceEditing(1, 5, 0, {}, true);  // an open edit is left open
  Form->CSRtClickMenu_RemoveAllChordEdits_MI->trigger();
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B)
    EXPECT_EQ(BarInfoAry[B].CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf), 0u) << B;
  // Named again by the analysis.
  for (int32_t B : {0, 4}) {
    EXPECT_FALSE(BarInfoAry[B].BarChordStr.Empty()) << B;
    EXPECT_NE(BarInfoAry[B].BarChordStr.Str(), "Eb") << B;
    EXPECT_EQ(BarInfoAry[B].HalfBarChordStr[1].Str(), "") << B;
  }
  EXPECT_EQ(BarInfoAry[4].BarChordStr.Str(), Named4);
  EXPECT_EQ(BarInfoAry[2].BarChordStr.Str(), "kept");
  EXPECT_EQ(BarInfoAry[0].CSFlags & CSF_Bar1, CSF_Bar1);
  EXPECT_EQ(Form->InplaceEdit_State, 1);
}

// Bars whose analysis names two chords, one per half.
class ChordEditingTwoChordBars : public ChordEditing {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    LoadChordSong({"C", "Am", "F", "G"}, 2);
    NameEveryBar();
  }
};

TEST_F(ChordEditingTwoChordBars, RemovingTheOnlyEditOfASecondHalfBringsBackItsAnalysedChordAtOnce) {
  // The bar's whole-bar chord stays, so the analysis alone would not name it again.
  const TBarInfo& Bar = BarInfoAry[1];
  const std::string Whole = Bar.BarChordStr.Str(), First = Bar.HalfBarChordStr[0].Str();
  const std::string Named = Bar.HalfBarChordStr[1].Str();
  const TChord NamedChord = Bar.HalfBarTChord[1];
  ASSERT_FALSE(Named.empty());
  Form->EnterInplaceEditing(1, 1, 1, {}, true);
  ASSERT_TRUE(Commit("E7"));
  ASSERT_EQ(Bar.HalfBarChordStr[1].Str(), "E7");
  Form->CSRtClickPt = CellCentre(1, 1);
  Form->CSRtClickMenu_UnEditChord_MI->trigger();
  EXPECT_EQ(Bar.CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf), 0u);
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), Named);
  EXPECT_EQ(Bar.HalfBarTChord[1], NamedChord);
  EXPECT_EQ(Bar.BarChordStr.Str(), Whole);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), First);
}

class ChordEditingWithoutSong : public TEditingFormTest {};

TEST_F(ChordEditingWithoutSong, NothingOpensAndThePopupItemsDoNothing) {
  Form->EnterInplaceEditing(1, 0, 0, "C", false);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_TRUE(Form->InplaceEdit->isHidden());
  for (QAction* A : {Form->CSRtClickMenu_EditChord_MI, Form->CSRtClickMenu_UnEditChord_MI,
                     Form->CSRtClickMenu_RemoveAllChordEdits_MI})
    A->trigger();
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(Boxes.Beeps, 0);
}

}  // namespace

#include "harmony/ui/DebugDisplayUnit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "harmony/AnalysisTestSong.h"
#include "harmony/DebugDisplay.h"

namespace {

QString Joined(const std::vector<std::string>& Lines) {
  QStringList L;
  for (const std::string& S : Lines) L << QString::fromStdString(S);
  return L.join('\n');
}

TEST(DebugDisplayWindow, LaysTheInputRowUnderTheMemoAtEverySize) {
  TDebugDisplayForm Form;
  EXPECT_EQ(DebugDisplayForm, &Form);
  EXPECT_EQ(Form.windowTitle(), "DebugDisplayForm");
  EXPECT_EQ(Form.Label1->text(), "Bar to analyze=");
  EXPECT_EQ(Form.Label1->textFormat(), Qt::PlainText);
  EXPECT_EQ(Form.Button1->text(), "Analyze");
  EXPECT_EQ(Form.DebugMemo->toPlainText(), "DebugMemo");
  EXPECT_TRUE(Form.DebugMemo->isReadOnly());
  EXPECT_EQ(Form.size(), QSize(304, 224));

  for (const QSize Size : {QSize(304, 224), QSize(640, 480)}) {
    Form.resize(Size);
    Form.FormResize();
    const int RowCenter = Size.height() - 16;
    EXPECT_EQ(Form.DebugMemo->geometry(), QRect(3, 39, Size.width() - 8, Size.height() - 64)) << Size.width();
    EXPECT_EQ(Form.Label1->geometry(), QRect(12, RowCenter - 7, 74, 14));
    EXPECT_EQ(Form.Edit1->geometry(), QRect(91, RowCenter - 10, 54, 21));
    EXPECT_EQ(Form.Button1->geometry(), QRect(178, RowCenter - 10, 75, 21));
  }

  // A second window does not take the first one's place.
  {
    TDebugDisplayForm Other;
    EXPECT_EQ(DebugDisplayForm, &Form);
  }
  EXPECT_EQ(DebugDisplayForm, &Form);
}

TEST(DebugDisplayWindow, AnalyzeReplacesTheMemoWithTheDumpOfTheTypedBar) {
  TAnalysisTestSong S;
  constexpr int32_t BarFrames = 88200;
  TAudioFixture Audio(TestRate, 1, 3 * BarFrames);
  AddTone(Audio, 0, Audio.NumFrames(), 45, 0.3f);
  for (int32_t N : {60, 64, 69}) AddTone(Audio, 0, Audio.NumFrames(), N, 0.1f);
  S.Load(Audio);
  S.LayBars(0, 2, BarFrames);
  S.Driver.AnalyzeBar(1, false);

  TDebugDisplayForm Form;
  Form.show();
  QTest::keyClicks(Form.Edit1, "2");
  QTest::mouseClick(Form.Button1, Qt::LeftButton);
  const QString Dump = Form.DebugMemo->toPlainText();
  EXPECT_EQ(Dump, Joined(BarAnalysisDump("2")));
  EXPECT_TRUE(Dump.startsWith("Bar #2,  Idx bar=1\nBeats=4,  NumEighths=8\nBassNotes=A 3, ")) << Dump.toStdString();

  // Bar 1 was never analysed; a typing slip is reported in the memo, and the window stays.
  Form.Edit1->setText("1");
  QTest::mouseClick(Form.Button1, Qt::LeftButton);
  EXPECT_EQ(Form.DebugMemo->toPlainText(), "NO DATA CALCULATED YET For that  bar#1, Idx bar=0");
  Form.Edit1->setText("two");
  QTest::mouseClick(Form.Button1, Qt::LeftButton);
  EXPECT_EQ(Form.DebugMemo->toPlainText(), "Bar #two is not a whole number");
  EXPECT_TRUE(Form.isVisible());

  // Enter on the focused button analyses as its click does.
  Form.Edit1->setText("2");
  Form.Button1->setFocus();
  QTest::keyClick(Form.Button1, Qt::Key_Return);
  EXPECT_EQ(Form.DebugMemo->toPlainText(), Dump);
}

}  // namespace

#pragma once
// A plain drawing surface: it paints nothing of its own and hands every paint to its owner's
// handler, which draws through the back-buffer protocol of the views.
#include <QWidget>
#include <functional>

class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPaintBox(QWidget* Parent) : QWidget(Parent) {}
  std::function<void()> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (OnPaint) OnPaint();
  }
};

#pragma once
class QWidget;

// The window font of the Japanese interface: with any other language the window keeps its own.
// Controls that take their parent's font follow the window.
void ApplyLanguageFont(QWidget* Form);

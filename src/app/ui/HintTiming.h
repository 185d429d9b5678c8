#pragma once
// The application's hint timing: a hint appears after the pointer has rested HintPauseMs and
// stays HintHidePauseMs (the second is set on each control with its hint).
class QWidget;

// Installs the timing on the application once; later calls leave it as it is.
void InstallHintTiming();

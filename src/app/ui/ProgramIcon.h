#pragma once
// The program's own icon: a waveform over a bar ruler with the red playback marker, drawn for
// 16, 32 and 48 pixels and compiled in as a resource.
#include <QIcon>

QIcon ProgramIcon();

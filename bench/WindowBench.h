// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// main() of a benchmark program that needs the windows: the program's application on the offscreen
// platform, its eight windows created in an empty folder (or in `folder`, which holds the data),
// the main window shown and painted.
#include "app/Application.h"
#include "app/Unit1.h"
#include "engine/state.h"
#include "widgets/ErrorBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline int RunWindowBenchmarks(int argc, char** argv, const QString& folder = QString())
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    QTemporaryDir empty;
    QDir::setCurrent(folder.isEmpty() ? empty.path() : folder);
    kelmorra::ResetEngineState();
    CreateForms();
    Form1->show();
    // Painted once, as the program is by the time the user does anything.
    Form1->repaint();
    QCoreApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyForms();
    return 0;
}

/*
 * Starts the program named by its build-time table index, then shows the square window and runs
 * the event loop.
 */
#include "programs.h"
#include "runtime/program.h"
#include "square/window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    const auto app = runtime::OpenApplication(argc, argv);
    const programs::Program& program = programs::kAll[CALC_PROGRAM_INDEX];
    runtime::StartProgram({QString::fromUtf8(program.title), QString::fromUtf8(program.desktopId)});
    // Qt widgets need the application object first, so the form follows OpenApplication.
    square::Form1 form;
    form.Show();
    return app->exec();
}

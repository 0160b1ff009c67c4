/*
 * Sets up the program, shows the solver window and returns the event loop's exit status.
 */
#include "solver/window.h"

#include "runtime/program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    runtime::StartProgram({QStringLiteral("Skelvi"), QStringLiteral("org.arabiccalc.skelvi")});
    solver::Form1 form;
    form.Show();
    return app.exec();
}

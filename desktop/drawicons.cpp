// Writes every icon at every size into a hicolor tree, or with --window the 16 and 32 px
// window icons beside each program's sources:
//   drawicons OUTDIR                 OUTDIR/hicolor/NxN/apps/DESKTOP_ID.png, scalable/...svg
//   drawicons --window SOURCE_TREE

#include "desktop/icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Creates the parent folders first, since QFile does not. A failure there is not checked
// separately, because opening the file then fails and is reported.
bool Write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A partial write counts as a failure too.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size()) return true;
    std::fprintf(stderr, "drawicons: cannot write %s\n", qPrintable(path));
    return false;
}

// The image counterpart of Write, with the same folder creation and the same message.
bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "drawicons: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must be set before the application object exists, as Qt picks its platform plugin then;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Checked before anything is written, so a wrong font leaves no wrong icons behind.
    if (const QString problem = icons::LetterFaceProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "drawicons: %s\n", qPrintable(problem));
        return 1;
    }
    bool ok = true;
    if (args.size() == 2 && args[0] == QLatin1String("--window")) {
        // Save stands left of && so that it still runs after an earlier failure: one bad file does
        // not stop the rest, but ok stays false.
        for (const icons::Icon& icon : icons::All())
            for (int size : icons::kWindowSizes)
                ok = Save(icons::Draw(icon, size),
                          QStringLiteral("%1/%2/icons/%3-%4.png").arg(args[1], icon.folder, icon.program).arg(size)) &&
                     ok;
    } else if (args.size() == 1) {
        for (const icons::Icon& icon : icons::All()) {
            const QString& id = icon.desktopId;
            // The size fills both %2 places, so 48 gives 48x48.
            for (int size : icons::kSizes)
                ok = Save(icons::Draw(icon, size),
                          QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(args[0]).arg(size).arg(id)) &&
                     ok;
            ok = Write(QStringLiteral("%1/hicolor/scalable/apps/%2.svg").arg(args[0], id), icons::DrawSvg(icon)) && ok;
        }
    } else {
        std::fprintf(stderr, "usage: drawicons OUTDIR | drawicons --window SOURCE_TREE\n");
        return 2;
    }
    // Exit codes: 0 when everything was written, 1 for a font or write failure, 2 for wrong
    // arguments.
    return ok ? 0 : 1;
}

// Builds every window of the three programs offscreen, from the same tables and runtime as the
// programs, and writes what the checks of the real windows need to know of them as JSON: each
// window's caption and client rect, and each named control's place in window pixels, text,
// font, colours and visibility, and under "programs" each program's folder, desktop id and title.
// The checks outside the programs read this instead of keeping their own copy of the layouts or
// of the list of programs.
//
//   layoutdump [program.window.control=text | program.window.control! ...]
//
// "=text" writes the text into a text box or label, "!" clicks a button; both in the order given,
// before the windows are written, so that a check can know where a caption stands after a press.
// Messages a press raises are recorded, not shown.

#include "programwindows.h"
#include "runtime/controls.h"
#include "runtime/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

QJsonArray Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QString TextOf(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(&w)) return box->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(&w)) return frame->title();
    return {};
}

QJsonObject Describe(const runtime::Form& form)
{
    QJsonObject controls;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!qobject_cast<runtime::Form*>(w->window()) || w->window() != &form) continue;
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        const QString text = TextOf(*w);
        const QFont font = w->font();
        const QPalette palette = w->palette();
        QJsonObject c{
            {QStringLiteral("kind"), QString::fromLatin1(w->metaObject()->className()).section(u':', -1)},
            {QStringLiteral("box"), Rect(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()))},
            {QStringLiteral("text"), text},
            {QStringLiteral("visible"), w->isVisibleTo(&form)},
            {QStringLiteral("rightToLeft"), w->layoutDirection() == Qt::RightToLeft},
            {QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), QFontInfo(font).family()},
                                                 {QStringLiteral("pixels"), QFontInfo(font).pixelSize()},
                                                 {QStringLiteral("bold"), font.bold()}}},
            {QStringLiteral("advance"), QFontMetrics(font).horizontalAdvance(text)},
            {QStringLiteral("lineHeight"), QFontMetrics(font).lineSpacing()},
            {QStringLiteral("text colour"), palette.color(w->foregroundRole()).name()},
            {QStringLiteral("highlight"), palette.color(QPalette::Highlight).name()},
        };
        // A fixed background is one the layout sets: the runtime fills it itself.
        if (w->autoFillBackground()) c.insert(QStringLiteral("back"), palette.color(w->backgroundRole()).name());
        if (auto* label = qobject_cast<runtime::Label*>(w))
            c.insert(QStringLiteral("layoutBox"),
                     Rect(QRect(label->parentWidget()->mapTo(&form, label->Box().topLeft()), label->Box().size())));
        controls.insert(name, c);
    }
    return {
        {QStringLiteral("caption"), form.windowTitle()},
        {QStringLiteral("client"), Rect(form.geometry())},
        {QStringLiteral("controls"), controls},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList messages;
    runtime::SetMessagePresenter([&messages](const QString& text) { messages << text; });

    // Each program's windows under its own title, as it starts; the start window shown, as the
    // program shows it.
    std::map<QString, std::map<QString, runtime::Form*>> programs;
    std::vector<std::vector<std::unique_ptr<runtime::Form>>> built;
    QJsonObject identities;
    for (const programs::ProgramWindows& program : programs::kWindows) {
        const QString name = QString::fromUtf8(program.program.name);
        runtime::StartProgram({QString::fromUtf8(program.program.title), {}});
        built.push_back(program.build());
        built.back().front()->Show();
        for (const auto& window : built.back()) programs[name][window->objectName()] = window.get();
        identities.insert(name, QJsonObject{{QStringLiteral("folder"), QString::fromUtf8(program.program.folder)},
                                            {QStringLiteral("desktopId"), QString::fromUtf8(program.program.desktopId)},
                                            {QStringLiteral("title"), QString::fromUtf8(program.program.title)}});
    }

    for (int i = 1; i < argc; ++i) {
        const QString step = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = step.indexOf(u'=');
        const QString path = equals < 0 ? step.chopped(step.endsWith(u'!') ? 1 : 0) : step.left(equals);
        const QStringList parts = path.split(u'.');
        runtime::Form* form = parts.size() == 3 && programs.count(parts[0]) && programs[parts[0]].count(parts[1])
                                  ? programs[parts[0]][parts[1]]
                                  : nullptr;
        QWidget* control = form ? form->findChild<QWidget*>(parts[2]) : nullptr;
        if (!control) {
            std::fprintf(stderr, "layoutdump: no control %s\n", qPrintable(path));
            return 2;
        }
        if (equals >= 0) {
            const QString text = step.mid(equals + 1);
            if (auto* label = qobject_cast<runtime::Label*>(control))
                label->SetCaption(text);
            else if (auto* box = qobject_cast<QLineEdit*>(control))
                box->setText(text);
            else
                return 2;
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->click();
        } else {
            return 2;
        }
    }

    QJsonObject out;
    for (const auto& [program, windows] : programs) {
        QJsonObject described;
        for (const auto& [name, form] : windows) described.insert(name, Describe(*form));
        out.insert(program, described);
    }
    out.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    out.insert(QStringLiteral("programs"), identities);
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    // A later window may refer to an earlier one of its program.
    for (auto& windows : built)
        while (!windows.empty()) windows.pop_back();
    return 0;
}

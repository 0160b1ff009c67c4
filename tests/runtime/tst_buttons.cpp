// A command button's pixels against a plain QPushButton's, given the same caption, font, size,
// direction and state, under the palette the test runs with (the desktop's default, or qt6ct's
// dark scheme): the button lays its caption out itself, and must draw exactly what the style
// draws.

#include "runtime/controls.h"
#include "runtime/fonts.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <memory>

using runtime::CommandButton;
using runtime::LayoutFont;

namespace {

enum class State { Plain, Disabled, Default, Focused, Pressed, OwnColours };

const char* Name(State state)
{
    switch (state) {
    case State::Plain: return "plain";
    case State::Disabled: return "disabled";
    case State::Default: return "default";
    case State::Focused: return "focused";
    case State::Pressed: return "pressed";
    case State::OwnColours: return "own colours";
    }
    return "";
}

constexpr State kStates[] = {State::Plain,   State::Disabled, State::Default,
                             State::Focused, State::Pressed,  State::OwnColours};

struct Face {
    const char* name;
    const char* family;
    double points;
    bool bold;
};

// The faces the windows' buttons are drawn in: the windows' own, the help window's, and Skelvi's
// result button's.
constexpr Face kFaces[] = {
    {"sans 8.25", "MS Sans Serif", 8.25, false},
    {"sans 7.5", "MS Sans Serif", 7.5, false},
    {"arial 12 bold", "Arial", 12, true},
};

struct Caption {
    const char* name;
    const char* text;
};

constexpr Caption kCaptions[] = {
    {"arabic", "النتيجة"},
    {"two words", "طريقة الأستخدام"},
    {"elongated", "تحــــويـــــــل"},
    {"latin", "Orvenko"},
    {"mixed", "النتيجة 12 = س"},
    {"digits", "1234567890"},
    {"signs", "= + -"},
    {"empty", ""},
    {"one letter", "س"},
    {"one latin letter", "x"},
    {"spaces around", " خروج  "},
    {"wider than its box", "الناتج المطلوب هو الناتج المطلوب هو الناتج"},
    {"mnemonic", "&خروج"},
    {"two lines", "سطر\nثان"},
    {"a tab", "من\tجديد"},
    {"a line separator", "سطر\u2028ثان"},
};

void Columns()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("state");
}

QFont FontOf(const Face& f) { return LayoutFont(f.family, f.points, f.bold); }

// Fusion under a style of its own, as qt6ct gives it, that draws captions three pixels lower.
class LowerCaptions : public QProxyStyle {
public:
    LowerCaptions() : QProxyStyle(QStringLiteral("Fusion")) {}
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        QProxyStyle::drawItemText(painter, rect.translated(0, 3), flags, palette, enabled, text, role);
    }
};

}  // namespace

class TestButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void drawnAsAPlainButton_data();
    void drawnAsAPlainButton();
    void drawnByAStyleWrappingFusion_data();
    void drawnByAStyleWrappingFusion();

private:
    QImage Drawn(QPushButton* button, QStyle* style = nullptr);
    void CompareDrawn(QStyle* style = nullptr);
    std::unique_ptr<QWidget> window;
};

void TestButtons::initTestCase()
{
    runtime::StartProgram({QStringLiteral("Probe"), QString()});
    // What the button draws itself is matched to Fusion's drawing; under any other style, qt6ct's
    // wrapping Fusion among them, the style draws it whole, and this would compare the style with
    // itself. Fusion itself keeps the palette the test runs with.
    const QPalette given = QApplication::palette();
    if (QApplication::style()->name() != QLatin1String("fusion")) QApplication::setStyle(QStringLiteral("Fusion"));
    QCOMPARE(QApplication::style()->metaObject()->className(), "QFusionStyle");
    QCOMPARE(QApplication::palette(), given);
    window = std::make_unique<QWidget>();
    window->resize(400, 120);
    window->show();
    QVERIFY(uitest::ShowAndActivate(window.get()));
}

void TestButtons::cleanup() { window->setAttribute(Qt::WA_KeyboardFocusChange, false); }

void TestButtons::drawnAsAPlainButton_data()
{
    Columns();

    // Every button of the three windows and the help window, as it stands there.
    struct Placed {
        const char* name;
        const char* caption;
        Face face;
        QSize size;
    };
    const Placed windows[] = {
        {"Skelvi's help", "طريقة الأستخدام", kFaces[0], {97, 25}},
        {"Skelvi's result", "النتيجة", kFaces[2], {81, 33}},
        {"Skelvi's exit", "خروج", kFaces[0], {81, 33}},
        {"Skelvi's again", "من جديد", kFaces[0], {65, 25}},
        {"the help window's back", "البرنامج", kFaces[1], {81, 25}},
        {"Varnok's exit", "إنهـــــــــــــاء", kFaces[0], {153, 17}},
        {"Varnok's convert", "تحــــويـــــــل", kFaces[0], {153, 17}},
        {"Brunthe's exit", "خروج", kFaces[0], {65, 33}},
        {"Brunthe's answer", "الناتج المطلوب هو", kFaces[0], {105, 25}},
    };
    for (const Placed& p : windows)
        for (const State state : kStates)
            QTest::addRow("%s, %s", p.name, Name(state))
                << QString::fromUtf8(p.caption) << FontOf(p.face) << p.size << false << int(state);

    // Every kind of caption in every face, either way, in every state.
    for (const Caption& c : kCaptions)
        for (const Face& f : kFaces)
            for (const bool rightToLeft : {false, true})
                for (const State state : kStates)
                    QTest::addRow("%s, %s, %s, %s", c.name, f.name, rightToLeft ? "right to left" : "left to right",
                                  Name(state))
                        << QString::fromUtf8(c.text) << FontOf(f) << QSize(81, 25) << rightToLeft << int(state);

    // Boxes lower than the line and narrower than the caption, and an odd and an even size.
    const QSize sizes[] = {{97, 25}, {96, 24}, {153, 17}, {40, 12}, {30, 40}};
    for (const QSize& size : sizes)
        for (const Face& f : kFaces)
            QTest::addRow("arabic, %s, %dx%d", f.name, size.width(), size.height())
                << QStringLiteral("من جديد") << FontOf(f) << size << false << int(State::Plain);
}

QImage TestButtons::Drawn(QPushButton* button, QStyle* style)
{
    QFETCH(QString, caption);
    QFETCH(QFont, font);
    QFETCH(QSize, size);
    QFETCH(bool, rightToLeft);
    QFETCH(int, state);
    const auto s = State(state);
    std::unique_ptr<QPushButton> owned(button);
    button->setParent(window.get());
    if (style) button->setStyle(style);
    button->setFont(font);
    button->setText(caption);
    button->setGeometry(QRect(QPoint(10, 10), size));
    button->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // As the windows set their buttons.
    button->setAutoDefault(true);
    if (s == State::Default) {
        button->setAutoDefault(false);
        button->setDefault(true);
    }
    if (s == State::Disabled) button->setEnabled(false);
    if (s == State::OwnColours) {
        QPalette palette = button->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Button, QColor(255, 224, 160));
            palette.setColor(group, QPalette::ButtonText, QColor(32, 64, 192));
            palette.setColor(group, QPalette::WindowText, QColor(192, 0, 0));
            palette.setColor(group, QPalette::Text, QColor(0, 160, 0));
            palette.setColor(group, QPalette::Light, QColor(255, 0, 255));
        }
        button->setPalette(palette);
    }
    button->show();
    if (s == State::Focused) QTest::keyClick(window.get(), Qt::Key_Tab);
    if (s == State::Pressed) QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    if (button->hasFocus() != (s == State::Focused || s == State::Pressed) ||
        button->isDown() != (s == State::Pressed)) {
        QTest::qFail("the button is not in the row's state", __FILE__, __LINE__);
        return {};
    }
    QImage drawn = button->grab().toImage();
    if (s == State::Pressed) QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return drawn;
}

void TestButtons::CompareDrawn(QStyle* style)
{
    const QImage own = Drawn(new CommandButton, style);
    if (QTest::currentTestFailed()) return;
    const QImage plain = Drawn(new QPushButton, style);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(own.size(), plain.size());
    QCOMPARE(own.format(), plain.format());
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (own.pixel(x, y) != plain.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("at (%1, %2): #%3 where the style draws #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(own.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(plain.pixel(x, y), 8, 16, QLatin1Char('0'))));
}

void TestButtons::drawnAsAPlainButton() { CompareDrawn(); }

void TestButtons::drawnByAStyleWrappingFusion_data()
{
    Columns();
    for (const Caption& c : kCaptions)
        for (const State state : kStates)
            QTest::addRow("%s, %s", c.name, Name(state))
                << QString::fromUtf8(c.text) << FontOf(kFaces[0]) << QSize(81, 25) << false << int(state);
}

// A style that wraps Fusion may draw captions otherwise: it draws them itself.
void TestButtons::drawnByAStyleWrappingFusion()
{
    LowerCaptions style;
    CompareDrawn(&style);
}

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
